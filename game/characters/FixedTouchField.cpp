#include "game/characters/FixedTouchField.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Input.h"

namespace {

bool PointerStillDown(int pointerId) {
    if (pointerId < 0) return engine::Input::GetMouseButton(-1 - pointerId);
    for (int i = 0, n = engine::Input::touchCount(); i < n; ++i) {
        const engine::Touch t = engine::Input::GetTouch(i);
        if (t.fingerId != pointerId) continue;
        return t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled;
    }
    return false;
}

}  // namespace

void FixedTouchField::OnPointerDown(const engine::PointerEventData& eventData) {
    // The field follows one pointer: a second finger landing while the first steers changes nothing.
    // A press whose pointer vanished without an up (input reset) gives way to the new one.
    if (Pressed && eventData.pointerId != PointerId && PointerStillDown(PointerId)) return;
    // Listeners run first: the input sets its forward axis before the field reads as pressed.
    pointerDown.Invoke();
    Pressed = true;
    PointerId = eventData.pointerId;
    PointerOld = eventData.position * adjusted;
}

void FixedTouchField::OnPointerUp(const engine::PointerEventData& eventData) {
    // Only the pointer that pressed releases: another finger lifting must not stop the crowd.
    if (eventData.pointerId != PointerId) return;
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
    // The pressing finger itself, so a second finger elsewhere never steers; a mouse pointer (or a
    // finger already gone) reads the mouse, which on a phone follows the primary touch.
    const engine::Vec2 p = engine::Input::PointerPosition(PointerId);
    touchDist_ = p * adjusted - PointerOld;
    PointerOld = p * adjusted;
    lastTouchDist_ = touchDist_;
}

ENGINE_REGISTER_COMPONENT(FixedTouchField, "FixedTouchField", engine::Behaviour) {
    // 0 would never steer, a negative scale would steer mirrored.
    t.Field("adjusted", &FixedTouchField::adjusted, engine::FieldRange::Above(0));
    t.Field("PointerOld", &FixedTouchField::PointerOld);
    t.Field("PointerId", &FixedTouchField::PointerId);
    t.Field("Pressed", &FixedTouchField::Pressed);
}
