/*
 * Turns the bone names in clip tracks into numbered slots and writes poses onto the bones behind
 * them. Bind has to run first: it puts the skeleton's root bone in slot 0, then walks each clip's
 * tracks in order and reuses a slot when a name comes back. Each slot keeps a rest rotation and
 * position, and Apply starts from those and not from the bone's current pose, so repeated writes
 * do not add up. Slot numbers index the pose's rotations and the masks alike, and hold until the
 * next Bind.
 */
#include "engine/anim/AnimationRig.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Depth first, each child tested before its own subtree; when names repeat, the first match in
// that order wins. The root itself is not tested.
Transform* FindDescendant(Transform* root, const std::string& name) {
    for (Transform* c : root->children()) {
        if (c->gameObject()->name() == name) return c;
        if (Transform* t = FindDescendant(c, name)) return t;
    }
    return nullptr;
}
}  // namespace

// The description's rest pose when the bone is in it (the bone itself may be mid-animation).
void AnimationRig::RestOf(Transform* t, Skeleton* skeleton, Slot& s) {
    // The bone's current pose is the fallback, kept when there is no description or it lacks this
    // bone.
    s.restRotation = t->localRotation();
    s.restPosition = t->localPosition();
    if (!skeleton || !skeleton->description) return;
    const int i = skeleton->description->Find(t->gameObject()->name());
    if (i < 0) return;
    s.restRotation = skeleton->description->bones[i].rotation;
    s.restPosition = skeleton->description->bones[i].position;
}

int AnimationRig::SlotFor(const std::string& name, bool freeClip, GameObject* object, Skeleton* skeleton) {
    // A name already seen keeps its slot whichever clip asks, so the first clip to name a bone
    // settles which transform it moves.
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    Transform* t = nullptr;
    if (name == ".") t = object->transform();
    else if (skeleton && !freeClip) t = skeleton->FindBone(name);
    if (!t && name != ".") t = object->transform()->Find(name);
    if (!t && name != ".") t = FindDescendant(object->transform(), name);
    if (!t) return -1;
    Slot s;
    s.name = name;
    s.bone = Ref<Transform>(t);
    RestOf(t, skeleton, s);
    bones_.push_back(std::move(s));
    return static_cast<int>(bones_.size()) - 1;
}

void AnimationRig::Bind(GameObject* object, const std::vector<const AnimationClip*>& clips) {
    bones_.clear();
    clipSlots_.clear();
    hasRoot_ = false;
    Skeleton* skeleton = object->GetComponent<Skeleton>();
    if (skeleton) {
        // The root goes in first so that it lands on kRootSlot; a track naming it later finds this
        // slot by name.
        if (Transform* root = skeleton->rootBone()) {
            Slot s;
            s.name = root->gameObject()->name();
            s.bone = Ref<Transform>(root);
            RestOf(root, skeleton, s);
            bones_.push_back(std::move(s));
            hasRoot_ = true;
        }
    }
    std::vector<std::string> missing;
    for (const AnimationClip* clip : clips) {
        std::vector<int> slots;
        slots.reserve(clip->tracks.size());
        for (const AnimationClip::Track& tr : clip->tracks) {
            const int slot = SlotFor(tr.bone, clip->skeleton.empty(), object, skeleton);
            // A missing bone still stores its -1, which keeps the slot list index for index with
            // the clip's tracks.
            if (slot < 0) missing.push_back(tr.bone + " (" + clip->path + ")");
            slots.push_back(slot);
        }
        clipSlots_.push_back(std::move(slots));
    }
    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
        Log::Warn("'{}': animated bones not found under the object, left still: {}", object->name(), list);
    }
    bound_ = true;
}

std::vector<unsigned char> AnimationRig::MaskOf(const std::vector<std::string>& boneNames) const {
    // An empty list of names means no restriction: every slot is flagged.
    std::vector<unsigned char> mask(bones_.size(), boneNames.empty() ? 1 : 0);
    for (size_t i = 0; i < bones_.size(); ++i)
        for (const auto& n : boneNames)
            if (bones_[i].name == n) mask[i] = 1;
    return mask;
}

int AnimationRig::SlotOf(std::string_view boneName) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == boneName) return static_cast<int>(i);
    return -1;
}

void AnimationRig::Apply(const PoseBuffer& pose) const {
    for (size_t i = 0; i < bones_.size(); ++i) {
        Transform* t = bones_[i].bone.Get();
        if (!t) continue;
        t->SetLocalRotation(bones_[i].restRotation * pose.rotations[i]);
        // Without a skeleton root, slot 0 is an ordinary bone and only rotates.
        if (i == kRootSlot && hasRoot_) t->SetLocalPosition(bones_[i].restPosition + pose.rootOffset);
    }
    // The bones' world values, now that they are in cache: the renderer reads every one of them
    // this frame, and a crowd's bones no longer fit in cache by the time it does.
    for (const Slot& s : bones_)
        if (const Transform* t = s.bone.Get()) t->localToWorldMatrix();
}

void AnimationRig::ApplyRest() const {
    for (const Slot& s : bones_) {
        if (Transform* t = s.bone.Get()) {
            t->SetLocalRotation(s.restRotation);
            t->SetLocalPosition(s.restPosition);
        }
    }
}

}  // namespace engine
