/*
 * Lets character code run without a gameplay manager by answering the run's questions with fixed,
 * neutral values. Only the boost flag and the input pointer carry state: the test sets them and
 * the code under test reads them back through the interface.
 */
#pragma once

#include "game/characters/IRunContext.h"

#include <optional>

namespace support {

// Stands in for the gameplay manager: the run's boost flag and touch input; no registry, no
// castle, nothing decided.
struct TestRun final : Stridewell::IRunContext {
    bool boosting = false;
    // Borrowed, not owned: whoever sets it keeps the object alive while the run is in use.
    Stridewell::PlayerInput* input = nullptr;
    bool IsMainMenu() const override { return false; }
    bool IsBoostingRun() const override { return boosting; }
    void SetBoostingRun(bool b) override { boosting = b; }
    Stridewell::PlayerInput* RunPlayerInput() const override { return input; }
    Stridewell::PlayerCamera* RunPlayerCamera() const override { return nullptr; }
    void AddPlayer(Stridewell::Controller*) override {}
    void RemovePlayer(Stridewell::Controller*) override {}
    void CheckLose() override {}
    void CheckCurrentPoint(float) override {}
    Stridewell::Controller* GetClosestEnemy(const engine::Vec3&) const override { return nullptr; }
    // An empty optional says there is no camera position at all, which differs from a camera at 0.
    std::optional<float> GetPosXCamera() const override { return std::nullopt; }
    std::optional<float> GetPosZCamera() const override { return std::nullopt; }
    engine::Transform* CastleTransform() const override { return nullptr; }
    engine::Transform* CastleDownPosition() const override { return nullptr; }
    engine::Transform* CastleUpPosition() const override { return nullptr; }
    engine::GameObject* CastleKing() const override { return nullptr; }
    void UpdateKeys() override {}
};

}  // namespace support
