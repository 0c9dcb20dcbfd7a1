/*
 * Turns the motor's state into animator parameters, and the playing swing back into hits on the
 * controller. UpdateState reads velocity and grounding from the Character cached in Awake, while
 * BeginAttack and EndAttack switch isAttacking and the attack parameter. Update watches layer 0
 * and calls the controller's TakeDamage early in a swing, with flag holding whether that hit is
 * still due.
 */
#include "game/characters/CharacterAnimator.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAnimatorParamId.h"
#include "game/characters/Controller.h"
#include "game/characters/Util.h"

namespace Stridewell {

namespace {
constexpr int kAttackTag = engine::AnimatorHash("Attack");  // the swings' states
}  // namespace

ENGINE_REGISTER_COMPONENT(CharacterAnimator, "Stridewell.CharacterAnimator", engine::Behaviour) {
    t.Field("hasWeapon", &CharacterAnimator::hasWeapon);
    t.Field("isAttacking", &CharacterAnimator::isAttacking);
    t.Field("flag", &CharacterAnimator::flag);
    t.Method("BeginAttack", &CharacterAnimator::BeginAttack);
    t.Method("EndAttack", &CharacterAnimator::EndAttack);
    t.Method("Win", &CharacterAnimator::Win);
    t.Method("UpgradeAnim", &CharacterAnimator::UpgradeAnim);
}

void CharacterAnimator::Awake() {
    _animator = GetComponent<engine::Animator>();
    _character = GetComponent<Stridewell::Character>();
    isAttacking = false;
}

void CharacterAnimator::UpdateState() {
    if (!_animator || !_character) return;
    const engine::Vec3 v = _character->Velocity();
    const float maxSpeed = _character->MovementSettings.MaxHorizontalSpeed;
    // A template with no top speed would divide by zero; such a fighter just stands.
    const float horizontal = maxSpeed > 0.0f ? engine::math::Magnitude(Util::SetY(v, 0.0f)) / maxSpeed : 0.0f;
    const float jump = _character->MovementSettings.JumpSpeed;
    _animator->SetFloat(CharacterAnimatorParamId::HorizontalSpeed, horizontal);
    // Maps -JumpSpeed..JumpSpeed onto -1..1: with a JumpSpeed of 10, rising at 5 gives 0.5 and a
    // v.y of 0 gives 0.
    _animator->SetFloat(CharacterAnimatorParamId::VerticalSpeed, Util::Remap(v.y, -jump, jump, -1.0f, 1.0f));
    _animator->SetBool(CharacterAnimatorParamId::IsGrounded, _character->IsGrounded());
}

void CharacterAnimator::BeginAttack() {
    // A repeated call must not draw a new AttackID in the middle of the loop.
    if (isAttacking) return;
    isAttacking = true;
    if (!_animator) return;
    _animator->SetBool(AttackParameter(), true);
    _animator->SetInteger("AttackID", engine::Random::Range(0, 2));
}

void CharacterAnimator::EndAttack() {
    if (!isAttacking) return;
    isAttacking = false;
    if (_animator) _animator->SetBool(AttackParameter(), false);
}

void CharacterAnimator::Update() {
    if (!_animator) return;
    if (_animator->GetCurrentStateTagHash(0) != kAttackTag) {
        // Out of the swings: the next entry is a fresh swing. Without this a loop ended right
        // after its hit (the target died, the next one is far) would swing once for nothing
        // when it starts again.
        flag = true;
        return;
    }
    // The swing's state can still be playing after EndAttack; no hit may land then.
    if (!isAttacking) return;
    const float t = _animator->GetCurrentStateNormalizedTime(0);
    // One hit per pass: at t = 0.05 with flag set the hit fires and clears flag, at 0.15 nothing
    // happens, at 0.25 flag is set again. The next hit then waits until t reads 0.2 or less.
    if (t <= 0.2f && flag) {
        Controller* c = _character ? _character->Controller.Get() : nullptr;
        if (!c) c = GetComponent<Controller>();
        flag = false;  // before the hit: a hit may end the attack from inside
        _animator->SetInteger("AttackID", engine::Random::Range(0, 2));
        if (c) c->TakeDamage();
    } else if (t > 0.2f && !flag) {
        flag = true;
    }
}

void CharacterAnimator::Win() {
    if (!_animator) return;
    _animator->SetTrigger("Win");
    // Integer division turns the draw into a whole id: 100 to 199 gives 1, 200 to 299 gives 2.
    _animator->SetInteger("WinID", engine::Random::Range(100, 300) / 100);
}

void CharacterAnimator::SetFalling(bool fall) {
    if (_animator) _animator->SetBool("Falling", fall);
}

void CharacterAnimator::UpgradeAnim(int index) {
    if (!_animator) return;
    _animator->SetInteger("UpgradeID", index);
    _animator->SetTrigger("Upgrade");
}

void CharacterAnimator::SetWeapon(bool val) {
    hasWeapon = val;
    // ItemController calls this from its own Awake, which may run before this component's Awake
    // has cached the animator, so it is looked up here too.
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (_animator) _animator->SetFloat("W_value", val ? 1.0f : 0.0f);
}

engine::Vec3 CharacterAnimator::GetLeftFootPosition() const {
    engine::Vec3 at;
    return _animator && _animator->GetBonePosition(engine::HumanBodyBones::LeftFoot, at) ? at : transform()->position();
}

engine::Vec3 CharacterAnimator::GetRightFootPosition() const {
    engine::Vec3 at;
    return _animator && _animator->GetBonePosition(engine::HumanBodyBones::RightFoot, at) ? at : transform()->position();
}

// Each foot falls back on its own: with one bone missing, the result lies halfway between the
// other foot and the object's position.
engine::Vec3 CharacterAnimator::GetFootPosition() const {
    return (GetLeftFootPosition() + GetRightFootPosition()) * 0.5f;
}

}  // namespace Stridewell
