/*
 * Keeps a scene's objects in one vector of owning pointers, in the order they were added, while
 * each object stores its own slot index. Removing an object leaves a null in its slot, so the
 * other indexes hold until compaction closes the gaps. Teardown empties the slots from last to
 * first.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

Scene::Scene(std::string name, int buildIndex, Kind kind) : name_(std::move(name)), buildIndex_(buildIndex), kind_(kind) {}

Scene::~Scene() {
    live_ = false;
    // Children first, so no transform outlives its parent's bookkeeping.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) it->reset();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : owned_)
        if (o && !o->transform()->parent()) roots.push_back(o.get());
    return roots;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->sceneIndex_ = static_cast<int>(owned_.size());
    object->scene_ = this;
    object->MirrorOwnerState();
    owned_.push_back(std::move(object));
    ++live_count_;
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    const int i = object->sceneIndex_;
    std::unique_ptr<GameObject> out = std::move(owned_[i]);
    object->sceneIndex_ = -1;
    holes_ = true;
    --live_count_;
    return out;
}

void Scene::Compact() {
    if (!holes_) return;
    // With A, null, C in the slots, C moves from index 2 to 1 and must be renumbered.
    auto end = std::remove(owned_.begin(), owned_.end(), nullptr);
    owned_.erase(end, owned_.end());
    for (size_t i = 0; i < owned_.size(); ++i) owned_[i]->sceneIndex_ = static_cast<int>(i);
    holes_ = false;
}

}  // namespace engine
