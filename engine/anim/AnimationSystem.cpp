#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/CallbackScope.h"
#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

AnimationSystem& AnimationSystem::Require() {
    static AnimationSystem system;
    // Checked on each call, so the static instance is registered again if the engine no longer has
    // it.
    if (!Engine::Get().FindSystem<AnimationSystem>()) Engine::Get().AddSystem(&system);
    return system;
}

PosePaletteStore& AnimationSystem::Palettes() {
    static PosePaletteStore store;
    return store;
}

PoseShare& AnimationSystem::Shared() {
    static PoseShare share;
    return share;
}

void AnimationSystem::Animate(float dt) {
    // Every animator may pose alone this frame (a castle battle's swings and fades).
    Palettes().BeginFrame(animators_.size());
    Shared().BeginFrame(animators_.size());
    // An event that destroys its own object frees it after the pass, not under the animator raising it.
    CallbackScope scope;
    passing_ = true;
    inPass_ = true;
    // Index loops: an event may enable another animator (appended) or disable one (blanked).
    for (size_t i = 0; i < animators_.size(); ++i)
        if (Animator* a = animators_[i]) a->Advance(dt);
    for (size_t i = 0; i < players_.size(); ++i)
        if (Animation* p = players_[i]) p->Advance(dt);
    passing_ = false;
    inPass_ = false;
    if (dirty_) {
        animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
        players_.erase(std::remove(players_.begin(), players_.end(), nullptr), players_.end());
        dirty_ = false;
    }
}

template <typename T>
static void AddTo(std::vector<T*>& list, T* a) {
    // Adding twice keeps one entry, so nothing advances twice in a pass.
    if (std::find(list.begin(), list.end(), a) == list.end()) list.push_back(a);
}

template <typename T>
static void RemoveFrom(std::vector<T*>& list, T* a, bool passing, bool& dirty) {
    auto it = std::find(list.begin(), list.end(), a);
    if (it == list.end()) return;
    // Erasing mid-pass would shift the list: with entry 1 of three erased at i = 1, the third
    // would move to 1 and miss its turn.
    if (passing) {
        *it = nullptr;
        dirty = true;
    } else {
        list.erase(it);
    }
}

void AnimationSystem::Add(Animator* a) { AddTo(animators_, a); }
void AnimationSystem::Remove(Animator* a) { RemoveFrom(animators_, a, passing_, dirty_); }
void AnimationSystem::Add(Animation* a) { AddTo(players_, a); }
void AnimationSystem::Remove(Animation* a) { RemoveFrom(players_, a, passing_, dirty_); }

int AnimationSystem::animatorCount() const {
    // Entries blanked during a pass are not counted.
    return static_cast<int>(std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

}  // namespace engine
