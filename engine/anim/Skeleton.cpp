/*
 * Ties a character's bones to scene objects, reusing descendants that carry the right name and
 * creating the others from the description. GetBone, FindBone and rootBone call Build first, so
 * they also work before Awake; built_ makes repeated calls return at once, and BuildOnto clears it
 * when the description changes. Bones are then reached by humanoid slot or by their index in the
 * description.
 */
#include "engine/anim/Skeleton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Skeleton, "engine.Skeleton", Component) {
    t.Field("description", &Skeleton::description);
}

namespace {
// Searches depth first: a child's whole subtree comes before its next sibling, and the first match
// in that order wins. The root itself is not tested.
Transform* FindDescendant(Transform* root, std::string_view name) {
    for (Transform* c : root->children()) {
        if (c->gameObject()->name() == name) return c;
        if (Transform* t = FindDescendant(c, name)) return t;
    }
    return nullptr;
}
}  // namespace

void Skeleton::Awake() { Build(); }

void Skeleton::Build() {
    if (built_) return;
    built_ = true;
    for (auto& h : human_) h.Reset();
    bones_.clear();
    if (!description) {
        // Without a description the bones are whatever the template spelled out.
        for (int i = 0; i < kHumanBoneCount; ++i)
            human_[i] = Ref<Transform>(FindDescendant(transform(), HumanBoneName(static_cast<HumanBodyBones>(i))));
        return;
    }
    bones_.reserve(description->bones.size());
    for (const SkeletonDescription::Bone& b : description->bones) {
        Transform* t = FindDescendant(transform(), b.name);
        if (!t) {
            // Parsed descriptions list parents first, so this entry is already filled: with Hips
            // at index 0, Spine reads bones_[0].
            Transform* parent = b.parent >= 0 ? bones_[b.parent].Get() : transform();
            GameObject* go = GameObject::Create(b.name, parent ? parent : transform());
            go->SetLayer(gameObject()->layer());
            t = go->transform();
            // Only a newly created bone takes the description's rest pose; one found in the
            // hierarchy keeps its own transform.
            t->SetLocalPosition(b.position);
            t->SetLocalRotation(b.rotation);
        }
        bones_.emplace_back(t);
        const HumanBodyBones h = HumanBoneFromName(b.name);
        if (h != HumanBodyBones::LastBone) human_[static_cast<int>(h)] = Ref<Transform>(t);
    }
}

Transform* Skeleton::GetBone(HumanBodyBones bone) {
    Build();
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? human_[i].Get() : nullptr;
}

Transform* Skeleton::FindBone(std::string_view name) {
    Build();
    if (description) {
        const int i = description->Find(name);
        return i >= 0 && i < static_cast<int>(bones_.size()) ? bones_[i].Get() : nullptr;
    }
    return FindDescendant(transform(), name);
}

Transform* Skeleton::rootBone() {
    Build();
    if (!bones_.empty()) return bones_[0].Get();
    return human_[0].Get();
}

Skeleton* Skeleton::BuildOnto(GameObject* object, std::shared_ptr<SkeletonDescription> desc) {
    Skeleton* s = object->GetComponent<Skeleton>();
    if (!s) s = object->AddComponent<Skeleton>();
    // Descriptions are compared by pointer, so an equal one held in another object still causes a
    // rebuild.
    if (s->description != desc) {
        s->description = std::move(desc);
        s->built_ = false;
    }
    s->Build();
    return s;
}

}  // namespace engine
