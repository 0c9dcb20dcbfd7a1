#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class Animator;
}

namespace Stridewell {

class Character;

// Feeds the animator with the fighter's movement, runs the attack loop and its hit moments, and
// plays the victory, upgrade and falling animations.
class CharacterAnimator : public engine::Behaviour {
public:
    bool hasWeapon = false;               // a sword is held: the attack loop uses "W_attack"
    engine::Animator* _animator = nullptr;  // on the same object, found at wake
    Stridewell::Character* _character = nullptr;  // the motor on the same object, found at wake
    bool isAttacking = false;             // the attack loop is running
    bool flag = true;                     // the next hit moment is armed

    void Awake() override;
    // Hit moments, every frame.
    void Update() override;

    // Movement parameters; the motor calls it every physics step.
    void UpdateState();
    void BeginAttack();
    void EndAttack();
    void Win();
    void SetFalling(bool fall);
    void UpgradeAnim(int index);
    void SetWeapon(bool val);

    // World positions of the skeleton's feet (the first is their midpoint); the object's position
    // when the skeleton has no feet.
    engine::Vec3 GetFootPosition() const;
    engine::Vec3 GetLeftFootPosition() const;
    engine::Vec3 GetRightFootPosition() const;

private:
    const char* AttackParameter() const { return hasWeapon ? "W_attack" : "Attack"; }
};

}  // namespace Stridewell
