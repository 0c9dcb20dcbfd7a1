#pragma once

#include "engine/anim/HumanBodyBones.h"
#include "engine/anim/SkeletonDescription.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// The bones of a character: child objects of its object, one per bone of the description, so
// bone-part renderers draw one mesh per bone and hands and feet have world positions.
// Bones already present under the object (spelled out in a template) are used as they are; the
// missing ones are created from the description. The rest pose is read from the bones themselves.
class Skeleton final : public Component {
public:
    std::shared_ptr<SkeletonDescription> description;  // asset path, e.g. "anim/skeletons/humanoid.json"

    void Awake() override;

    // Finds or creates every bone. Safe to call again; cheap once built.
    void Build();
    bool built() const { return built_; }

    // Null when the skeleton has no such bone.
    Transform* GetBone(HumanBodyBones bone);
    Transform* FindBone(std::string_view name);
    int boneCount() const { return static_cast<int>(bones_.size()); }
    Transform* bone(int index) const { return bones_[index].Get(); }
    // The first bone of the description: the one clips move by their root offset.
    Transform* rootBone();

    // Builds the bones of `description` under `object` (adding a Skeleton if it has none).
    static Skeleton* BuildOnto(GameObject* object, std::shared_ptr<SkeletonDescription> description);

private:
    std::vector<Ref<Transform>> bones_;  // parallel to description->bones
    Ref<Transform> human_[kHumanBoneCount];
    bool built_ = false;
};

}  // namespace engine
