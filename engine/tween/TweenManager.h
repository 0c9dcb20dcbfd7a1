#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Object;
class Transform;
class TweenManager;

enum class LoopType { Restart, Yoyo };

// A handle to a running tween. Setters chain: Tweens::Move(t, p, 1).SetEase(Ease::OutBack).OnComplete(f).
// A handle to a finished or killed tween does nothing.
class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1 loops forever
    Tween& SetDelay(float seconds);
    Tween& SetUpdate(bool unscaledTime);
    Tween& OnComplete(std::function<void()> fn);
    Tween& SetTarget(const void* target);
    void Kill(bool complete = false);
    bool IsActive() const;
    float Elapsed() const;

private:
    friend class TweenManager;
    Tween(TweenManager* m, uint32_t id) : manager_(m), id_(id) {}
    TweenManager* manager_ = nullptr;
    uint32_t id_ = 0;
};

// Runs tweens after coroutines each frame, in the order they were started, so of two tweens on one
// value the later started wins.
class TweenManager {
public:
    struct Core {
        uint32_t id = 0;
        bool alive = false;
        bool started = false;
        const void* target = nullptr;
        // When the target is an engine object, the tween dies with it.
        uint32_t objSlot = 0xffffffffu, objGeneration = 0;
        float duration = 0, elapsed = 0, delay = 0;
        int loops = 1, loopsDone = 0;
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::OutQuad;
        bool unscaled = false;
        std::function<void()> begin;        // captures start values at the first update
        std::function<void(float)> apply;   // eased progress 0..1 (may overshoot)
        std::function<void()> onComplete;
    };

    Tween Add(float duration, const void* target, const Object* owner, std::function<void()> begin,
              std::function<void(float)> apply);
    void Tick(float scaledDt, float unscaledDt);
    void KillTarget(const void* target, bool complete = false);
    void KillAll();
    int ActiveCount() const;
    Core* Find(uint32_t id);

private:
    void Complete(Core& c);
    std::vector<std::unique_ptr<Core>> tweens_;
    std::vector<std::unique_ptr<Core>> free_;
    uint32_t nextId_ = 1;
    bool ticking_ = false;
};

// The tween factory the game uses.
namespace Tweens {
Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
         const void* target = nullptr);
Tween ToInt(std::function<int()> getter, std::function<void(int)> setter, int end, float duration,
            const void* target = nullptr);
Tween ToVec3(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration,
             const void* target = nullptr);
Tween Move(Transform* t, Vec3 end, float duration);
Tween LocalMove(Transform* t, Vec3 end, float duration);
Tween MoveX(Transform* t, float end, float duration);
Tween MoveY(Transform* t, float end, float duration);
Tween MoveZ(Transform* t, float end, float duration);
Tween LocalMoveX(Transform* t, float end, float duration);
Tween LocalMoveY(Transform* t, float end, float duration);
Tween LocalMoveZ(Transform* t, float end, float duration);
Tween Rotate(Transform* t, Vec3 endEuler, float duration);       // world, by the shortest way
Tween LocalRotate(Transform* t, Vec3 endEuler, float duration);
Tween Scale(Transform* t, Vec3 end, float duration);
Tween Scale(Transform* t, float end, float duration);
// Shakes / punches are built from these by the game where it needs them.
int Kill(const void* target, bool complete = false);
}  // namespace Tweens

}  // namespace engine
