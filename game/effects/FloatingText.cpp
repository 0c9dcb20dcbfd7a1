/*
 * Runs a label that rises from a world point, pops in and fades out. Enabling rewinds it and drops
 * the followed target; the first LateUpdate then fixes the start point without ageing, and later
 * ones add frame time, refresh that point from the target and redraw through Place. Once the age
 * reaches the duration, the panel is hidden and updates return early until the next enable.
 */
#include "game/effects/FloatingText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/WorldLabel.h"

#include <algorithm>

namespace rookmarch::controller {

ENGINE_REGISTER_COMPONENT(FloatingText, "rookmarch.controller.FloatingText", engine::Behaviour) {
    t.Field("panel", &FloatingText::panel).Required();
    t.Field("group", &FloatingText::group);
    t.Field("rise", &FloatingText::rise);
    // Must stay above zero: worldPoint and Place both divide by it.
    t.Field("duration", &FloatingText::duration, engine::FieldRange::Above(0));
    t.Field("popTime", &FloatingText::popTime, engine::FieldRange::AtLeast(0));
    t.Field("popScale", &FloatingText::popScale, engine::FieldRange::AtLeast(0));
    t.Field("fadeFrom", &FloatingText::fadeFrom, engine::FieldRange::Between(0, 1));
}

namespace {
float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

// Overshoots a little before it settles at 1, so the label reads as a pop rather than a grow.
float EaseOutBack(float t) {
    constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}
}  // namespace

engine::Vec3 FloatingText::worldPoint() const {
    const float t = std::clamp(age_ / duration, 0.0f, 1.0f);
    return from_ + engine::Vec3(0.0f, rise * EaseOut(t), 0.0f);
}

// Call it after the object is enabled and placed: OnEnable clears the target, and the offset is
// measured from the current position. Null stops the following and leaves the start point where it
// last was.
void FloatingText::Follow(engine::Transform* target) {
    follow_ = target;
    if (target) followOffset_ = transform()->position() - target->position();
}

void FloatingText::OnEnable() {
    age_ = 0.0f;
    started_ = false;
    follow_.Reset();
    if (engine::RectTransform* rect = panel.Get()) rect->gameObject()->SetActive(false);
}

void FloatingText::LateUpdate() {
    if (done()) return;
    if (!started_) {
        // A new copy wakes before the spawner has placed it: start from where it stands once
        // this frame's work is done.
        started_ = true;
        from_ = transform()->position();
    } else {
        age_ += engine::Time::deltaTime();
    }
    if (const engine::Transform* target = follow_.Get(); target && target->gameObject()->activeInHierarchy())
        from_ = target->position() + followOffset_;
    if (done()) {
        if (engine::RectTransform* rect = panel.Get()) rect->gameObject()->SetActive(false);
        return;
    }
    Place();
}

void FloatingText::Place() {
    engine::RectTransform* rect = panel.Get();
    if (!rect || !PlaceOverWorldPoint(*rect, worldPoint())) return;
    const float pop = popTime > 0.0f ? std::min(1.0f, age_ / popTime) : 1.0f;
    // With popScale 0.5 the scale starts at 0.5, peaks near 1.05 (the ease reaches about 1.1) and
    // settles at 1.
    const float s = popScale + (1.0f - popScale) * EaseOutBack(pop);
    rect->transform()->SetLocalScale(engine::Vec3(s, s, 1.0f));
    if (engine::CanvasGroup* g = group.Get()) {
        const float t = age_ / duration;
        // With fadeFrom 0.5, three quarters through the duration gives an alpha of about 0.5.
        g->alpha = t <= fadeFrom ? 1.0f : std::max(0.0f, 1.0f - (t - fadeFrom) / (1.0f - fadeFrom + 1e-6f));
    }
}

}  // namespace rookmarch::controller
