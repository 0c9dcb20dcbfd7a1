#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"
#include "game/characters/TouchFieldEvent.h"

// The transparent play area that takes the player's finger. It turns pointer events into a drag
// distance per frame (scaled screen pixels) and three events.
class FixedTouchField : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    float adjusted = 0.1f;  // scale applied to screen positions before differences are taken
    engine::Vec2 PointerOld{0.0f};  // scaled pointer position at the previous sample
    int PointerId = 0;              // the pointer that went down (0 is the first finger)
    bool Pressed = false;
    TouchFieldEvent pointerDown;  // a pointer went down on the field
    TouchFieldEvent pointerUp;    // that pointer went up
    TouchFieldEvent pointerHold;  // every frame while pressed

    const engine::Vec2& TouchDist() const { return touchDist_; }
    const engine::Vec2& LastTouchDist() const { return lastTouchDist_; }
    bool IsPressed() const { return Pressed; }

    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;

    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Vec2 touchDist_{0.0f};
    engine::Vec2 lastTouchDist_{0.0f};
};
