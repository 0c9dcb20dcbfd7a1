#include "game/characters/FixedTouchField.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Input.h"

void FixedTouchField::OnPointerDown(const engine::PointerEventData& eventData) {
    // Listeners run first: the input sets its forward axis before the field reads as pressed.
    pointerDown.Invoke();
    Pressed = true;
    PointerId = eventData.pointerId;
    PointerOld = eventData.position * adjusted;
}

void FixedTouchField::OnPointerUp(const engine::PointerEventData& /*eventData*/) {
    pointerUp.Invoke();
    Pressed = false;
}

void FixedTouchField::Start() { lastTouchDist_ = engine::Vec2(0.0f); }

// A field switched off under the finger never hears that pointer go up; forget the press so it
// does not steer on its own when it comes back.
void FixedTouchField::OnDisable() {
    Pressed = false;
    touchDist_ = engine::Vec2(0.0f);
}

void FixedTouchField::Update() {
    if (!Pressed) {
        touchDist_ = engine::Vec2(0.0f);
        return;
    }
    pointerHold.Invoke();
    // Any other pointer is read through the mouse, which on a phone follows the primary touch.
    const engine::Vec2 p = (PointerId == 0 && engine::Input::touchCount() > 0) ? engine::Input::GetTouch(0).position
                                                                                 : engine::Input::mousePosition();
    touchDist_ = p * adjusted - PointerOld;
    PointerOld = p * adjusted;
    lastTouchDist_ = touchDist_;
}

ENGINE_REGISTER_COMPONENT(FixedTouchField, "FixedTouchField", engine::Behaviour) {
    t.Field("adjusted", &FixedTouchField::adjusted);
    t.Field("PointerOld", &FixedTouchField::PointerOld);
    t.Field("PointerId", &FixedTouchField::PointerId);
    t.Field("Pressed", &FixedTouchField::Pressed);
}
