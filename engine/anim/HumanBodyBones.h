#pragma once

#include <string_view>

namespace engine {

// The bones every humanoid skeleton has. Their names are the bone objects' names.
enum class HumanBodyBones {
    Hips = 0,
    Spine,
    Chest,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    LastBone
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

// "Hips", "LeftFoot", ...; "" for LastBone.
std::string_view HumanBoneName(HumanBodyBones bone);
// The bone of that name, or LastBone.
HumanBodyBones HumanBoneFromName(std::string_view name);

}  // namespace engine
