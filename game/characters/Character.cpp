#include "game/characters/Character.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/Controller.h"
#include "game/effects/ICharacterEffects.h"
#include "game/characters/IRunContext.h"
#include "game/characters/PlayerInput.h"
#include "game/characters/Util.h"

#include <cmath>

namespace Stridewell {

using engine::Vec2;
using engine::Vec3;
namespace math = engine::math;

void Character::Awake() {
    if (!Controller) {
        // Templates normally name it; the one on this object is what the designer meant anyway.
        Controller = GetComponent<Stridewell::Controller>();
        if (!Controller) engine::Log::Error("Character on '{}' has no Controller; it will only fall and slide", name());
    }
    if (Stridewell::Controller* c = Controller.Get()) {
        c->Init();
        c->Character = this;
        playerController = c->AsPlayerController();
        isPlayer_ = playerController != nullptr;
    }
    _characterController = GetComponent<engine::CharacterController>();
    if (!_characterController) engine::Log::Error("Character on '{}' has no CharacterController to move", name());
    _characterAnimator = GetComponent<Stridewell::CharacterAnimator>();
}

// A crowd member in Idle gets no controller callbacks and keeps its last speed factor, but
// FixedUpdate still runs UpdateState for it, so gravity and slowing down go on. Opponents never
// match.
bool Character::IsIdleCrowdMember() const {
    const Stridewell::Controller* c = Controller.Get();
    return isPlayer_ && c && c->state == State::Idle;
}

void Character::Update() {
    Stridewell::Controller* c = Controller.Get();
    if (!c || IsIdleCrowdMember()) return;
    // The later choice replaces the earlier one: attacking during a boosting run gives 4, not 8.
    // The factor is chosen before the callback, so a state change made there affects it only from
    // the next Update.
    adjustedSpeed = c->state == State::Attack_1 ? 2.0f : 1.0f;
    if (const IRunContext* run = IRunContext::Current(); run && run->IsBoostingRun()) adjustedSpeed = 4.0f;
    c->OnCharacterUpdate();
}

void Character::FixedUpdate() {
    UpdateState();
    Stridewell::Controller* c = Controller.Get();
    // The controller may have killed its fighter during the step's callbacks.
    if (!c || IsIdleCrowdMember() || !isActiveAndEnabled()) return;
    c->OnCharacterFixedUpdate();
}

// Each kind of call has its own flag, so a bad movement does not silence a bad rotation. A good
// value arms the warning again: NaN, NaN, 1, NaN logs twice.
bool Character::AcceptInput(bool finite, BadInput kind, const char* call) {
    bool& reported = badInputReported_[static_cast<int>(kind)];
    if (finite) {
        reported = false;
        return true;
    }
    // A NaN here would stay in the speed, the rotation or the capsule for good; keep the last good
    // value and say so once, not every frame the caller goes on sending it.
    if (!reported) engine::Log::Warn("Character on '{}': {} ignored a value that is not a finite number", name(), call);
    reported = true;
    return false;
}

void Character::SetMovementInput(const Vec3& movementInput) {
    if (!AcceptInput(math::IsFinite(movementInput), BadInput::Movement, "SetMovementInput")) return;
    const bool hasNew = math::SqrMagnitude(movementInput) > 0.0f;
    // The direction is saved only on the change from moving to still. Saving on every zero input
    // would let the second zero overwrite it, and GetMovementDirection would have nothing left to
    // coast along.
    if (!hasNew && _hasMovementInput) _lastMovementInput = _movementInput;
    _movementInput = movementInput;
    _hasMovementInput = hasNew;
}

void Character::SetControlRotation(const Vec2& controlRotation) {
    const bool finite = std::isfinite(controlRotation.x) && std::isfinite(controlRotation.y);
    if (!AcceptInput(finite, BadInput::ControlRotation, "SetControlRotation")) return;
    const float pitch = std::fmod(controlRotation.x, 360.0f);
    _controlRotation.x = math::Clamp(pitch, RotationSettings.MinPitchAngle, RotationSettings.MaxPitchAngle);
    _controlRotation.y = std::fmod(controlRotation.y, 360.0f);
}

bool Character::SettingsAreFinite() const {
    const Stridewell::MovementSettings& m = MovementSettings;
    const Stridewell::GravitySettings& g = GravitySettings;
    const Stridewell::RotationSettings& r = RotationSettings;
    return std::isfinite(m.MaxHorizontalSpeed) && std::isfinite(m.JumpSpeed) && std::isfinite(m.JumpAbortSpeed) &&
           std::isfinite(g.Gravity) && std::isfinite(g.GroundedGravity) && std::isfinite(g.MaxFallSpeed) &&
           std::isfinite(r.MinRotationSpeed) && std::isfinite(r.MaxRotationSpeed);
}

void Character::UpdateState() {
    const float dt = engine::Time::deltaTime();
    // A speed stepped towards a target that is not a number walks off for good (MoveTowards never
    // arrives), and the fighter would run backwards long after the setting is mended. Such a step
    // keeps the speeds the last good one left.
    if (AcceptInput(SettingsAreFinite(), BadInput::Settings, "the movement step (its settings)")) {
        UpdateHorizontalSpeed(dt);
        UpdateVerticalSpeed(dt);
    }

    const Vec3 movement = GetMovementDirection() * _horizontalSpeed + math::kUp * _verticalSpeed;
    if (_characterController) _characterController->Move(movement * dt);
    Orient(Util::SetY(movement, 0.0f), OrientFrom::Step);  // finite: built from checked inputs and settings

    const bool grounded = _characterController && _characterController->isGrounded();
    if (grounded && !isGrounded_) {
        // The first landing is the drop onto the track at spawn: no dust for it.
        if (!foot) foot = true;
        else if (ICharacterEffects* fx = ICharacterEffects::Current()) fx->SpawnJumpEffect(FootPosition());
    }
    isGrounded_ = grounded;
    if (_characterAnimator) _characterAnimator->UpdateState();
}

void Character::UpdateHorizontalSpeed(float dt) {
    const Vec3 input = math::ClampMagnitude(_movementInput, 1.0f);
    _targetHorizontalSpeed = math::Magnitude(input) * MovementSettings.MaxHorizontalSpeed;
    // Every fighter takes the run's factor, opponents included: steering hard speeds them up too.
    if (const IRunContext* run = IRunContext::Current()) {
        // Exactly one factor applies: a boost above 1 replaces the steering factor instead of
        // multiplying with it. With a top speed of 6 and full input, a factor of 2 gives 12; at
        // factor 1, an X() of 1.5 gives 9. Without a run or its touch input, neither is used.
        if (const PlayerInput* touch = run->RunPlayerInput()) {
            if (adjustedSpeed > 1.0f) _targetHorizontalSpeed *= adjustedSpeed;
            else _targetHorizontalSpeed *= touch->X();
        }
    }
    // With a step of 0.02 s the speed changes by at most 2.5, so going from rest to 10 takes four
    // steps.
    _horizontalSpeed = math::MoveTowards(_horizontalSpeed, _targetHorizontalSpeed, kSpeedChangeRate * dt);
}

void Character::UpdateVerticalSpeed(float dt) {
    const float fallLimit = -GravitySettings.MaxFallSpeed;
    if (!isGrounded_) {
        // Letting go of jump while rising cuts the jump short.
        if (!_jumpInput && _verticalSpeed > 0.0f)
            _verticalSpeed = math::MoveTowards(_verticalSpeed, fallLimit, MovementSettings.JumpAbortSpeed * dt);
        // Gravity also applies in a step that cut the jump short, so the two add up: with
        // JumpAbortSpeed 10, Gravity 20 and a step of 0.02 s, a rising speed drops by 0.6.
        _verticalSpeed = math::MoveTowards(_verticalSpeed, fallLimit, GravitySettings.Gravity * dt);
    } else {
        // The grounded speed is set afresh each step, so fall speed does not build up while
        // standing, and any GroundedGravity above zero keeps pressing the capsule down.
        _verticalSpeed = -GravitySettings.GroundedGravity;
        if (_jumpInput) {
            // Overrides the downward speed in the same step, so the rise starts with this step's
            // Move. Jump input is a held state, not a single event: while it stays set, each step
            // that starts grounded jumps again.
            _verticalSpeed = MovementSettings.JumpSpeed;
            isGrounded_ = false;
        }
    }
}

Vec3 Character::GetMovementDirection() const {
    // Without input the fighter coasts on in its last direction while its speed runs down.
    const Vec3 dir = _hasMovementInput ? _movementInput : _lastMovementInput;
    return math::ClampMagnitude(dir, 1.0f);
}

void Character::OrientToTargetRotation(const Vec3& horizontalMovement) {
    if (AcceptInput(math::IsFinite(horizontalMovement), BadInput::Orientation, "OrientToTargetRotation"))
        Orient(horizontalMovement, OrientFrom::Frame);
}

void Character::Orient(const Vec3& horizontalMovement, OrientFrom from) {
    engine::Transform* t = transform();
    if (RotationSettings.OrientRotationToMovement() && math::SqrMagnitude(horizontalMovement) > 0.0f) {
        // A turn rate that is not a number would leave a rotation that is not one; keep facing.
        if (!std::isfinite(RotationSettings.MinRotationSpeed) || !std::isfinite(RotationSettings.MaxRotationSpeed))
            return;
        const float dt = engine::Time::deltaTime();
        const float speed =
            math::Lerp(RotationSettings.MaxRotationSpeed, RotationSettings.MinRotationSpeed, math::Clamp01(dt * 10.0f));
        OrientMemo& memo = orientMemo_[static_cast<int>(from)];
        memo.Target(horizontalMovement);
        memo.Write(*t, memo.Turn(t->rotation(), speed * dt));
    } else if (RotationSettings.UseControlRotation()) {
        t->SetRotation(math::Euler(0.0f, _controlRotation.y, 0.0f));
    }
}

Vec3 Character::FootPosition() const {
    return _characterAnimator ? _characterAnimator->GetFootPosition() : transform()->position();
}

// Does nothing while no effects receiver is installed. Without an animation driver the effect
// appears at the object's own position.
void Character::LeftFootStepEvent() {
    if (ICharacterEffects* fx = ICharacterEffects::Current())
        fx->SpawnFootStepEffect(_characterAnimator ? _characterAnimator->GetLeftFootPosition() : transform()->position());
}

void Character::RightFootStepEvent() {
    if (ICharacterEffects* fx = ICharacterEffects::Current())
        fx->SpawnFootStepEffect(_characterAnimator ? _characterAnimator->GetRightFootPosition() : transform()->position());
}

// Taken from the capsule rather than from the motor's own speeds, and zero when there is no
// capsule.
Vec3 Character::Velocity() const { return _characterController ? _characterController->velocity() : Vec3(0.0f); }
Vec3 Character::HorizontalVelocity() const { return Util::SetY(Velocity(), 0.0f); }
Vec3 Character::VerticalVelocity() const { return Util::Multiply(Velocity(), 0.0f, 1.0f, 0.0f); }

}  // namespace Stridewell

ENGINE_REGISTER_COMPONENT(Stridewell::Character, "Stridewell.Character", engine::Behaviour) {
    t.Field("debug", &Stridewell::Character::debug);
    t.Field("Controller", &Stridewell::Character::Controller);
    t.Field("MovementSettings", &Stridewell::Character::MovementSettings);
    t.Field("GravitySettings", &Stridewell::Character::GravitySettings);
    t.Field("RotationSettings", &Stridewell::Character::RotationSettings);
    t.Method("LeftFootStepEvent", &Stridewell::Character::LeftFootStepEvent);
    t.Method("RightFootStepEvent", &Stridewell::Character::RightFootStepEvent);
}
