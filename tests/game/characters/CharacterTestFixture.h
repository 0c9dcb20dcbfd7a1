#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "game/characters/IRunContext.h"
#include "game/characters/PlayerInput.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

// Stands in for the gameplay manager: the run's boost flag and touch input; no registry, no
// castle, nothing decided.
struct TestRun final : Stridewell::IRunContext {
    bool boosting = false;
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
    std::optional<float> GetPosXCamera() const override { return std::nullopt; }
    std::optional<float> GetPosZCamera() const override { return std::nullopt; }
    engine::Transform* CastleTransform() const override { return nullptr; }
    engine::Transform* CastleDownPosition() const override { return nullptr; }
    engine::Transform* CastleUpPosition() const override { return nullptr; }
    engine::GameObject* CastleKing() const override { return nullptr; }
    void UpdateKeys() override {}
};

// A fresh engine with one live scene and an event system; every frame lasts `frameDt`.
class CharacterTest : public support::HeadlessEngineTest {
protected:
    explicit CharacterTest(float fixedDt = 0.02f, float frameDt = 1.0f / 60.0f)
        : HeadlessEngineTest({.assetRoot = "", .seed = 11, .fixedDeltaTime = fixedDt, .frameDt = frameDt, .scene = "characters"}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        engine::Engine::Get().AddSystem(&events_);
        Stridewell::PlayerInput::canControl = true;
        Stridewell::IRunContext::SetCurrent(&run_);
    }
    void TearDown() override {
        Stridewell::IRunContext::SetCurrent(nullptr);
        HeadlessEngineTest::TearDown();
    }

    engine::EventSystem events_;
    TestRun run_;
};
