/*
 * Copies an object tree into a scene in two passes that share one source-to-copy map, and sets an
 * active flag while refreshing the cached hierarchy state. The first pass builds the objects and
 * components. The second copies fields, because a reference may point at something created later
 * in the first. The root copy comes back inactive, and the caller learns the source's own flag
 * through originalActive.
 */
#include "engine/core/Lifecycle.h"

#include "engine/core/GameObject.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

#include <utility>
#include <vector>

namespace engine {

void Lifecycle::SetActiveFlag(GameObject& object, bool active) {
    object.activeSelf_ = active;
    object.RefreshActiveInHierarchy();
}

GameObject* Lifecycle::CloneTree(const GameObject& original, Scene& scene, Transform* parent, bool* originalActive) {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;

    // Pass 1: objects and components, in pre-order so creation order matches the source.
    struct Item { const GameObject* src; Transform* parent; };
    std::vector<Item> stack{{&original, parent}};
    GameObject* rootCopy = nullptr;
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        GameObject* copy = GameObject::CreateIn(scene, it.src->name());
        copy->tag_ = it.src->tag_;
        copy->layer_ = it.src->layer_;
        if (!rootCopy) {
            rootCopy = copy;
            copy->activeSelf_ = false;  // dormant until the copy is complete
        } else {
            copy->activeSelf_ = it.src->activeSelf_;
        }
        const Transform* st = it.src->transform();
        Transform* ct = copy->transform();
        map.Add(it.src, copy);
        map.Add(st, ct);
        if (it.parent) {
            ct->parent_ = it.parent;
            it.parent->children_.push_back(ct);
        }
        // Parents leave the stack before their children, so the parent's cached flag is already
        // settled here. The dormant root makes it false throughout the copy, while children keep
        // their own activeSelf_.
        copy->activeInHierarchy_ = copy->activeSelf_ && (!it.parent || it.parent->gameObject()->activeInHierarchy_);
        copy->MirrorOwnerState();
        ct->localPosition_ = st->localPosition_;
        ct->localRotation_ = st->localRotation_;
        ct->localScale_ = st->localScale_;
        ct->MarkDirty();
        for (const auto& c : it.src->components()) {
            // The new object already has its transform, mapped above, so creating another would
            // duplicate it.
            if (c.get() == st) continue;
            std::unique_ptr<Component> nc = c->Type().Create();
            nc->enabled_ = c->enabled_;
            map.Add(c.get(), nc.get());
            pairs.emplace_back(c.get(), nc.get());
            copy->AddComponent(std::move(nc));
        }
        const auto& kids = st->children_;
        // Pushed in reverse so the first child is popped first and children_ keeps the source
        // order.
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back({(*k)->gameObject(), ct});
    }

    // Pass 2: fields, with references into the source tree pointed at the copy.
    for (const auto& pair : pairs) {
        const Component* src = pair.first;
        Component* dst = pair.second;
        src->Type().ForEachField([&](const FieldInfo& f) { f.copy(dst, src, map); });
    }

    if (originalActive) *originalActive = original.activeSelf_;
    return rootCopy;
}

}  // namespace engine
