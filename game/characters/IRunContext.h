#pragma once

#include "engine/core/Math.h"

#include <optional>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Stridewell {

class Controller;
class PlayerCamera;
class PlayerInput;

// The run in progress as the character layer sees it: what the crowd members, the motor, the
// camera and the track zones read of it and tell it. The gameplay manager implements it and
// installs itself when it wakes; with none installed there is no run: no touch input, no boost,
// nobody to register with and nothing to decide.
class IRunContext {
public:
    virtual ~IRunContext() = default;

    // GameplayManager.MainMenu: the menu shows and the run has not begun.
    virtual bool IsMainMenu() const = 0;
    // GameplayManager.isBoosting, read by the motor and the obstacles, set by the boost gates.
    virtual bool IsBoostingRun() const = 0;
    virtual void SetBoostingRun(bool boosting) = 0;
    // GameplayManager._playerInput and _playerCamera: the scene's touch input and camera, or null.
    // The only way the characters reach the input.
    virtual PlayerInput* RunPlayerInput() const = 0;
    virtual PlayerCamera* RunPlayerCamera() const = 0;

    // The crowd's registry and the loss decision (GameplayManager.AddPlayer, RemovePlayer,
    // CheckLose, CheckCurrentPoint).
    virtual void AddPlayer(Controller* _player) = 0;
    virtual void RemovePlayer(Controller* _player) = 0;
    virtual void CheckLose() = 0;
    virtual void CheckCurrentPoint(float zCharacter) = 0;
    // The nearest opponent in Attack_2, or null; the camera anchors over the members in Run.
    virtual Controller* GetClosestEnemy(const engine::Vec3& pos) const = 0;
    virtual std::optional<float> GetPosXCamera() const = 0;
    virtual std::optional<float> GetPosZCamera() const = 0;

    // The castle of the run, each null without one: its own transform (the camera's approach),
    // the foot and the top of the winner's climb, and the king who comes out then.
    virtual engine::Transform* CastleTransform() const = 0;
    virtual engine::Transform* CastleDownPosition() const = 0;
    virtual engine::Transform* CastleUpPosition() const = 0;
    virtual engine::GameObject* CastleKing() const = 0;

    // The key display shows the record's keys again.
    virtual void UpdateKeys() = 0;

    static IRunContext* Current();
    // The installer must clear it (SetCurrent(nullptr)) before it goes away.
    static void SetCurrent(IRunContext* context);
};

}  // namespace Stridewell
