#pragma once

#include "engine/core/Behaviour.h"
#include "game/characters/State.h"

namespace Stridewell {

class Character;
class CharacterAnimator;
class PlayerController;

// The fighter base: combat numbers, state and the operations the motor, other fighters and the
// run call. Every fighter object carries one concrete controller next to its Character motor.
class Controller : public engine::Behaviour {
public:
    State state = State::Idle;
    int damage = 1;   // armor removed from an opponent by one hit
    int armor = 200;  // remaining hit points; never negative
    bool death = false;                    // set once, inside Death()
    Stridewell::Character* Character = nullptr;  // the motor on this object; it stores itself on wake

    // Jump request; the crowd member copies it into the motor's jump input every frame.
    bool Jump() const { return jump_; }

    // The motor's animation driver, or null before the motor woke or on a body without one.
    CharacterAnimator* Anim() const;

    // The controller as a crowd member, or null for opponents.
    Stridewell::PlayerController* AsPlayerController() const { return playerController_; }

    // Called once by the motor when its object wakes, before it stores itself in Character.
    virtual void Init() = 0;
    // Called by the motor every frame, after it chose the frame's speed factor.
    virtual void OnCharacterUpdate() = 0;
    // Called by the motor every physics step, after its own movement step.
    virtual void OnCharacterFixedUpdate() = 0;
    // Kills this fighter once; later calls do nothing.
    virtual void Death() = 0;
    virtual void ReceiveDamage(int damage) = 0;
    virtual void Attack() = 0;
    // The hit moment of this fighter's attack animation.
    virtual void TakeDamage() = 0;
    virtual void Win() = 0;

protected:
    void SetJump(bool value) { jump_ = value; }
    // PlayerController's constructor passes itself, so the motor can tell the crowd from opponents
    // without knowing the crowd member's class.
    void SetPlayerController(Stridewell::PlayerController* self) { playerController_ = self; }

private:
    bool jump_ = false;
    Stridewell::PlayerController* playerController_ = nullptr;
};

}  // namespace Stridewell
