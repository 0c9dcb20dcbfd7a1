#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/characters/GravitySettings.h"
#include "game/characters/MovementSettings.h"
#include "game/characters/OrientMemo.h"
#include "game/characters/RotationSettings.h"

namespace engine {
class CharacterController;
}

namespace Stridewell {

class CharacterAnimator;
class Controller;
class PlayerController;

// The movement motor of every fighter. It turns the controller's movement direction and jump
// request into a horizontal and a vertical speed, moves the capsule once per physics step, turns
// the body, fires the landing and footstep effects and feeds the animator. It also drives its
// controller: wakes it, and calls it every frame and every physics step.
class Character : public engine::Behaviour {
public:
    // Horizontal speed changes at this fixed rate, speeding up and slowing down alike (units/s²).
    static constexpr float kSpeedChangeRate = 125.0f;

    bool debug = false;  // read from data and kept; the engine has no debug-line drawing to show it
    engine::Ref<Stridewell::Controller> Controller;  // the controller on this object
    Stridewell::MovementSettings MovementSettings;
    Stridewell::GravitySettings GravitySettings;
    Stridewell::RotationSettings RotationSettings;
    Stridewell::PlayerController* playerController = nullptr;  // the controller as crowd member, or null
    float adjustedSpeed = 1.0f;  // this frame's speed factor
    bool foot = false;           // set at the first landing; landing effects play only after it

    // Called by the controllers every frame; the last call of a frame counts. These three ignore a
    // value that is not finite (the last good one stays) and log it once.
    void SetMovementInput(const engine::Vec3& movementInput);
    void SetJumpInput(bool jumpInput) { _jumpInput = jumpInput; }
    engine::Vec2 GetControlRotation() const { return _controlRotation; }
    // x = pitch, y = yaw, degrees; both wrapped into (-360, 360), the pitch then clamped.
    void SetControlRotation(const engine::Vec2& controlRotation);
    // Turns the body towards a horizontal movement (or to the control yaw); see RotationSettings.
    void OrientToTargetRotation(const engine::Vec3& horizontalMovement);

    // Foot contacts of the running clips (animation events).
    void LeftFootStepEvent();
    void RightFootStepEvent();

    bool IsGrounded() const { return isGrounded_; }
    bool IsPlayer() const { return isPlayer_; }
    engine::Vec3 Velocity() const;
    engine::Vec3 HorizontalVelocity() const;
    engine::Vec3 VerticalVelocity() const;
    Stridewell::CharacterAnimator* CharacterAnim() const { return _characterAnimator; }
    engine::CharacterController* CharacterController() const { return _characterController; }

    // The motor's working values, for the animation layer, tools and tests.
    float TargetHorizontalSpeed() const { return _targetHorizontalSpeed; }
    float HorizontalSpeed() const { return _horizontalSpeed; }
    float VerticalSpeed() const { return _verticalSpeed; }
    const engine::Vec3& MovementInput() const { return _movementInput; }
    const engine::Vec3& LastMovementInput() const { return _lastMovementInput; }
    bool HasMovementInput() const { return _hasMovementInput; }
    bool JumpInput() const { return _jumpInput; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    // The calls that take numbers from outside; each reports its first bad value once.
    enum class BadInput { Movement, ControlRotation, Orientation, Settings, Count };
    bool AcceptInput(bool finite, BadInput kind, const char* call);
    // The tuning numbers the step reads; a tool or a debug panel may write them at run time.
    bool SettingsAreFinite() const;
    bool IsIdleCrowdMember() const;
    void UpdateState();
    void UpdateHorizontalSpeed(float dt);
    void UpdateVerticalSpeed(float dt);
    engine::Vec3 GetMovementDirection() const;
    // The turn's call sites: the controllers' frame and the physics step. Each keeps its own memo
    // (they ask for slightly different movements, and would evict each other's).
    enum class OrientFrom { Frame, Step, Count };
    // OrientToTargetRotation without the check.
    void Orient(const engine::Vec3& horizontalMovement, OrientFrom from);
    engine::Vec3 FootPosition() const;

    engine::CharacterController* _characterController = nullptr;
    Stridewell::CharacterAnimator* _characterAnimator = nullptr;
    float _targetHorizontalSpeed = 0.0f;
    float _horizontalSpeed = 0.0f;
    float _verticalSpeed = 0.0f;
    engine::Vec2 _controlRotation{0.0f};
    engine::Vec3 _movementInput{0.0f};
    engine::Vec3 _lastMovementInput{0.0f};
    bool _hasMovementInput = false;
    bool _jumpInput = false;
    bool isGrounded_ = false;
    bool isPlayer_ = false;
    bool badInputReported_[static_cast<int>(BadInput::Count)] = {};
    Stridewell::OrientMemo orientMemo_[static_cast<int>(OrientFrom::Count)];
};

}  // namespace Stridewell
