#pragma once

#include "engine/anim/PoseBuffer.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationClip;
class GameObject;
class Skeleton;
class Transform;

// The bones a set of clips moves on one object: each bone a slot with its rest pose, and per clip
// the slot of each of its tracks. Built once; evaluating and writing a pose allocates nothing.
class AnimationRig {
public:
    // Resolves the bones the clips name under `object` (through its Skeleton when it has one).
    // Bones that cannot be found are logged once and left out.
    void Bind(GameObject* object, const std::vector<const AnimationClip*>& clips);
    bool bound() const { return bound_; }

    int slotCount() const { return static_cast<int>(bones_.size()); }
    const int* SlotsOf(int clipIndex) const { return clipSlots_[clipIndex].data(); }
    // Slot flags for a list of bone names (a layer mask).
    std::vector<unsigned char> MaskOf(const std::vector<std::string>& boneNames) const;

    // Writes the pose onto the bones: rest rotation times the pose rotation; the root bone moves by the offset.
    void Apply(const PoseBuffer& pose) const;
    // Puts every bound bone back to its rest pose.
    void ApplyRest() const;

    // The slot of a bone by name, or -1 when no clip moves it.
    int SlotOf(std::string_view boneName) const;
    const Quat& restRotation(int slot) const { return bones_[slot].restRotation; }
    const Vec3& restPosition(int slot) const { return bones_[slot].restPosition; }
    // Slot kRootSlot is the skeleton's root bone, which the pose's root offset moves.
    bool hasRoot() const { return hasRoot_; }

    static constexpr int kRootSlot = 0;

private:
    struct Slot {
        std::string name;
        Ref<Transform> bone;
        Quat restRotation{1, 0, 0, 0};
        Vec3 restPosition{0.0f};
    };
    static void RestOf(Transform* t, Skeleton* skeleton, Slot& s);
    int SlotFor(const std::string& name, bool freeClip, GameObject* object, Skeleton* skeleton);

    std::vector<Slot> bones_;
    std::vector<std::vector<int>> clipSlots_;
    bool hasRoot_ = false;
    bool bound_ = false;
};

}  // namespace engine
