#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/characters/MoveType.h"
#include "game/characters/TouchFieldEvent.h"

class FixedTouchField;

namespace Stridewell {

// The scene's one touch input: turns the finger's drag into a smoothed two-axis movement input
// with a dead zone and a steering restriction. Every running crowd member advances it once per
// frame (UpdateInput), so a bigger crowd converges faster; that is how the game feels.
class PlayerInput : public engine::Behaviour {
public:
    static bool canControl;  // false (castle battle) zeroes the movement input

    MoveType moveType = MoveType::None;
    engine::Ref<FixedTouchField> fixedTouchField;
    float MoveAxisDeadZone = 0.2f;
    float x = 0.0f;  // smoothed sideways input before the dead zone
    float y = 0.0f;  // smoothed forward input before the dead zone

    const engine::Vec2& MoveInput() const { return moveInput_; }        // x right, y forward
    const engine::Vec2& LastMoveInput() const { return lastMoveInput_; }  // last non-zero MoveInput
    const engine::Vec2& CameraInput() const { return cameraInput_; }    // the touch scheme leaves it zero
    bool JumpInput() const { return jumpInput_; }    // the input button "Jump" was held at the last step
    bool HasMoveInput() const { return hasMoveInput_; }
    // The motor's speed factor: 1 while |x| <= 0.4, at most 1.6.
    float X() const;

    // One input step; called by every running crowd member every frame.
    void UpdateInput();

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPointerDown();
    void OnPointerUp();
    void UpdateTouch();

    engine::Vec2 moveInput_{0.0f};
    engine::Vec2 lastMoveInput_{0.0f};
    engine::Vec2 cameraInput_{0.0f};
    bool jumpInput_ = false;
    bool hasMoveInput_ = false;

    // The field we subscribed to, so we unsubscribe from the same one even if the field is swapped.
    engine::Ref<FixedTouchField> subscribedField_;
    TouchFieldEvent::Handle downHandle_ = 0;
    TouchFieldEvent::Handle upHandle_ = 0;
};

}  // namespace Stridewell
