/*
 * Drives values over time: a factory function builds a begin and an apply callback, Add stores
 * them in a Core, and Tick advances the live Cores and feeds them eased progress. Handles hold
 * just the manager and an id and look the Core up on each call, so they must not outlive the
 * manager. A kill or a finish during Tick only clears alive; the end of Tick then moves dead Cores
 * to a free list, from which Add takes its storage.
 */
#include "engine/tween/TweenManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {

// ---- Tween handle ---------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    if (auto* c = manager_ ? manager_->Find(id_) : nullptr) c->ease = ease;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* c = manager_ ? manager_->Find(id_) : nullptr) {
        // Zero is stored as one pass; a negative count makes Tick repeat without end.
        c->loops = loops == 0 ? 1 : loops;
        c->loopType = type;
    }
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Tick checks the delay before anything else, so setting it on a tween that is already running
    // holds it still for that long.
    if (auto* c = manager_ ? manager_->Find(id_) : nullptr) c->delay = seconds;
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    if (auto* c = manager_ ? manager_->Find(id_) : nullptr) c->unscaled = unscaledTime;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto* c = manager_ ? manager_->Find(id_) : nullptr) c->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::SetTarget(const void* target) {
    if (auto* c = manager_ ? manager_->Find(id_) : nullptr) c->target = target;
    return *this;
}
void Tween::Kill(bool complete) {
    TweenManager::Core* c = manager_ ? manager_->Find(id_) : nullptr;
    if (!c) return;
    if (complete) {
        // A tween that has not run yet has no captured start value, and apply reads it, so begin
        // has to come first.
        if (!c->started && c->begin) c->begin();
        c->apply(1.0f);
    }
    // Cleared before the callback runs, so code inside it already sees this tween as inactive. The
    // Core itself stays in the list until a later cleanup.
    c->alive = false;
    if (complete && c->onComplete) {
        auto fn = std::move(c->onComplete);
        fn();
    }
}
bool Tween::IsActive() const { return manager_ && const_cast<TweenManager*>(manager_)->Find(id_) != nullptr; }
float Tween::Elapsed() const {
    auto* c = manager_ ? manager_->Find(id_) : nullptr;
    return c ? c->elapsed : 0.0f;
}

// ---- manager --------------------------------------------------------------------------------------

TweenManager::Core* TweenManager::Find(uint32_t id) {
    // A dead Core can still sit in the list until cleanup; returning null for it is what turns old
    // handles into no-ops.
    for (auto& c : tweens_)
        if (c->id == id) return c->alive ? c.get() : nullptr;
    return nullptr;
}

Tween TweenManager::Add(float duration, const void* target, const Object* owner, std::function<void()> begin,
                        std::function<void(float)> apply) {
    std::unique_ptr<Core> c;
    // Reused storage is reset to a fresh Core and gets a new id, so a handle to its former tween
    // does not reach the new one.
    if (!free_.empty()) {
        c = std::move(free_.back());
        free_.pop_back();
        *c = Core{};
    } else {
        c = std::make_unique<Core>();
    }
    c->id = nextId_++;
    c->alive = true;
    c->duration = duration < 0 ? 0 : duration;
    c->target = target;
    // Slot and generation are kept instead of a pointer, so Tick can ask whether the object still
    // exists. Without an owner the slot keeps its 0xffffffff default and Tick skips that check.
    if (owner) {
        c->objSlot = owner->Slot();
        c->objGeneration = owner->Generation();
    }
    c->begin = std::move(begin);
    c->apply = std::move(apply);
    const uint32_t id = c->id;
    tweens_.push_back(std::move(c));
    return Tween(this, id);
}

void TweenManager::Complete(Core& c) {
    c.alive = false;
    if (c.onComplete) {
        // Moved out first, so the callback can run only once. A std::exception from it is logged
        // and the remaining tweens still get their update.
        auto fn = std::move(c.onComplete);
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error("tween completion failed: {}", e.what());
        }
    }
}

void TweenManager::Tick(float scaledDt, float unscaledDt) {
    ticking_ = true;
    // The count is fixed up front: tweens added by callbacks wait for the next Tick. Such an add
    // may reallocate the vector, but the Core reference below stays valid because each Core is its
    // own heap allocation.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Core& c = *tweens_[i];
        if (!c.alive) continue;
        if (c.objSlot != 0xffffffffu && !Object::Resolve(c.objSlot, c.objGeneration)) {
            c.alive = false;  // its object is gone
            continue;
        }
        float dt = c.unscaled ? unscaledDt : scaledDt;
        if (c.delay > 0) {
            c.delay -= dt;
            if (c.delay > 0) continue;
            // The time left over after the delay goes into the tween. With delay 0.1 and dt 0.25,
            // delay becomes -0.15 and the tween starts 0.15 s in.
            dt = -c.delay;
            c.delay = 0;
        }
        if (!c.started) {
            c.started = true;
            if (c.begin) c.begin();
        }
        c.elapsed += dt;
        // One long frame can cross several passes. With duration 1, three loops and elapsed 2.3,
        // two passes are counted off and the third is applied at p = 0.3.
        for (;;) {
            const bool reversed = c.loopType == LoopType::Yoyo && (c.loopsDone % 2) == 1;
            if (c.duration <= 0 || c.elapsed >= c.duration) {
                const bool more = c.loops < 0 || c.loopsDone + 1 < c.loops;
                if (!more) {
                    // A Yoyo whose last pass runs backwards ends on its start value, as with two
                    // loops.
                    c.apply(reversed ? 0.0f : 1.0f);
                    Complete(c);
                    break;
                }
                ++c.loopsDone;
                c.elapsed = c.duration > 0 ? c.elapsed - c.duration : 0;
                if (c.loopType == LoopType::Restart && c.begin) { /* restart keeps the first start values */ }
                // With no duration, elapsed can never fall below it, so going round again would
                // spin forever on an endless tween. One pass is spent per Tick instead.
                if (c.duration <= 0) { c.apply(1.0f); break; }
                continue;
            }
            const float p = c.elapsed / c.duration;
            // Time is mirrored before easing, so the way back retraces the same curve.
            c.apply(EvaluateEase(c.ease, reversed ? 1.0f - p : p));
            break;
        }
    }
    ticking_ = false;
    // Recycle the dead ones, keeping start order.
    size_t w = 0;
    // This walks the whole list, including tweens added during the loop above. Live entries slide
    // down to w; dead ones drop their callbacks, which releases what those captured, before going
    // to the free list. The resize then cuts off the moved-from null pointers.
    for (size_t r = 0; r < tweens_.size(); ++r) {
        if (tweens_[r]->alive) {
            if (w != r) tweens_[w] = std::move(tweens_[r]);
            ++w;
        } else {
            tweens_[r]->begin = nullptr;
            tweens_[r]->apply = nullptr;
            tweens_[r]->onComplete = nullptr;
            free_.push_back(std::move(tweens_[r]));
        }
    }
    tweens_.resize(w);
}

void TweenManager::KillTarget(const void* target, bool complete) {
    // Null stands for "no target", so matching it would kill every tween created without one.
    if (!target) return;
    for (auto& c : tweens_) {
        if (!c->alive || c->target != target) continue;
        Tween(this, c->id).Kill(complete);
    }
}

void TweenManager::KillAll() {
    for (auto& c : tweens_) c->alive = false;
    // While Tick is running, its loop still indexes this list, so the Cores are only marked dead
    // and Tick's own cleanup recycles them.
    if (!ticking_) {
        for (auto& c : tweens_) free_.push_back(std::move(c));
        tweens_.clear();
    }
}

int TweenManager::ActiveCount() const {
    int n = 0;
    for (const auto& c : tweens_)
        if (c->alive) ++n;
    return n;
}

// ---- factory --------------------------------------------------------------------------------------

namespace Tweens {
namespace {
TweenManager& M() { return Engine::Get().tweens(); }

// Start values are captured when the tween first runs, like designers expect of chained tweens.
template <typename V, typename Lerp>
Tween Make(std::function<V()> get, std::function<void(V)> set, V end, float duration, const void* target,
           const Object* owner, Lerp lerp) {
    // Shared by both lambdas: begin writes the start value and apply reads it on every update.
    auto start = std::make_shared<V>();
    return M().Add(
        duration, target, owner, [get, start] { *start = get(); },
        [set, start, end, lerp](float e) { set(lerp(*start, end, e)); });
}

// Progress is not clamped, so eases that overshoot carry the value past its end.
float LerpF(float a, float b, float t) { return a + (b - a) * t; }
Vec3 LerpV(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
}  // namespace

Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration, const void* target) {
    return Make<float>(std::move(getter), std::move(setter), end, duration, target, nullptr, LerpF);
}

Tween ToInt(std::function<int()> getter, std::function<void(int)> setter, int end, float duration, const void* target) {
    // Rounds to the nearest integer: from 0 to 10 at progress 0.26 gives 2.6, so 3. The double
    // keeps large integers exact where a float would not.
    return Make<int>(std::move(getter), std::move(setter), end, duration, target, nullptr,
                     [](int a, int b, float t) { return static_cast<int>(std::lround(a + (b - a) * static_cast<double>(t))); });
}

Tween ToVec3(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration, const void* target) {
    return Make<Vec3>(std::move(getter), std::move(setter), end, duration, target, nullptr, LerpV);
}

// The Transform is both the key for Kill and the owner. Tick checks the owner before it calls the
// lambdas, which hold a raw pointer.
Tween Move(Transform* t, Vec3 end, float duration) {
    return Make<Vec3>([t] { return t->position(); }, [t](Vec3 v) { t->SetPosition(v); }, end, duration, t, t, LerpV);
}
Tween LocalMove(Transform* t, Vec3 end, float duration) {
    return Make<Vec3>([t] { return t->localPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, end, duration, t, t, LerpV);
}

static Tween Axis(Transform* t, int axis, bool local, float end, float duration) {
    return Make<float>(
        [t, axis, local] { return (local ? t->localPosition() : t->position())[axis]; },
        [t, axis, local](float v) {
            // The position is read again on each update and one component replaced, so tweens on
            // different axes of one Transform can run together.
            Vec3 p = local ? t->localPosition() : t->position();
            p[axis] = v;
            if (local) t->SetLocalPosition(p);
            else t->SetPosition(p);
        },
        end, duration, t, t, LerpF);
}
Tween MoveX(Transform* t, float end, float d) { return Axis(t, 0, false, end, d); }
Tween MoveY(Transform* t, float end, float d) { return Axis(t, 1, false, end, d); }
Tween MoveZ(Transform* t, float end, float d) { return Axis(t, 2, false, end, d); }
Tween LocalMoveX(Transform* t, float end, float d) { return Axis(t, 0, true, end, d); }
Tween LocalMoveY(Transform* t, float end, float d) { return Axis(t, 1, true, end, d); }
Tween LocalMoveZ(Transform* t, float end, float d) { return Axis(t, 2, true, end, d); }

// The end angles become a quaternion once, here; the start rotation is read when the tween first
// runs.
Tween Rotate(Transform* t, Vec3 endEuler, float duration) {
    const Quat end = math::Euler(endEuler);
    auto start = std::make_shared<Quat>();
    return M().Add(
        duration, t, t, [t, start] { *start = t->rotation(); },
        [t, start, end](float e) { t->SetRotation(glm::slerp(*start, end, e)); });
}
Tween LocalRotate(Transform* t, Vec3 endEuler, float duration) {
    const Quat end = math::Euler(endEuler);
    auto start = std::make_shared<Quat>();
    return M().Add(
        duration, t, t, [t, start] { *start = t->localRotation(); },
        [t, start, end](float e) { t->SetLocalRotation(glm::slerp(*start, end, e)); });
}

Tween Scale(Transform* t, Vec3 end, float duration) {
    return Make<Vec3>([t] { return t->localScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, end, duration, t, t, LerpV);
}
Tween Scale(Transform* t, float end, float duration) { return Scale(t, Vec3(end), duration); }

int Kill(const void* target, bool complete) {
    // The result is the drop in active tweens, so a null target gives 0.
    const int before = M().ActiveCount();
    M().KillTarget(target, complete);
    return before - M().ActiveCount();
}

}  // namespace Tweens
}  // namespace engine
