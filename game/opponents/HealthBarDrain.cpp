/*
 * Update compares the drain image with the fill each frame and snaps it up, waits or lowers it;
 * OnEnable first makes both equal.
 */
#include "game/opponents/HealthBarDrain.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace rookmarch::controller {

void HealthBarDrain::OnEnable() {
    engine::UiImage* f = fill.Get();
    engine::UiImage* d = drain.Get();
    if (!f || !d) return;
    d->SetFillAmount(f->fillAmount);
    lastFill_ = f->fillAmount;
    hold_ = 0.0f;
}

void HealthBarDrain::Update() {
    engine::UiImage* f = fill.Get();
    engine::UiImage* d = drain.Get();
    if (!f || !d) return;
    const float target = f->fillAmount;
    if (d->fillAmount <= target) {
        d->SetFillAmount(target);  // refilled, or caught up
        lastFill_ = target;
        return;
    }
    // Another hit during the hold or the run restarts the whole delay while the drain keeps its
    // level, so both losses run down as one strip.
    if (target != lastFill_) {  // a new hit: hold, then run down from where the drain stands
        lastFill_ = target;
        hold_ = delay;
    }
    const float dt = engine::Time::deltaTime();
    if (hold_ > 0.0f) {
        hold_ -= dt;
        return;
    }
    // At the default 0.5 a drop from 1.0 to 0.6 takes 0.8 s after the hold; max keeps the last
    // step from passing the fill.
    d->SetFillAmount(std::max(target, d->fillAmount - drainPerSecond * dt));
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::HealthBarDrain, "rookmarch.controller.HealthBarDrain", engine::Behaviour) {
    using H = rookmarch::controller::HealthBarDrain;
    t.Field("fill", &H::fill).Required();
    t.Field("drain", &H::drain).Required();
    t.Field("delay", &H::delay, engine::FieldRange::AtLeast(0));
    t.Field("drainPerSecond", &H::drainPerSecond, engine::FieldRange::Above(0));
}
