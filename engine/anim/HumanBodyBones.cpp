/*
 * Translates between the humanoid bone enum and the bone names, in both directions, through one
 * table indexed by enum value. The same names and values are also registered for reflection, so
 * the enum, the table and the registration have to change together.
 */
#include "engine/anim/HumanBodyBones.h"

#include "engine/core/Reflect.h"

namespace engine {

namespace {
constexpr std::string_view kNames[kHumanBoneCount] = {
    "Hips",         "Spine",        "Chest",        "Head",          "LeftUpperArm",  "LeftLowerArm",
    "LeftHand",     "RightUpperArm", "RightLowerArm", "RightHand",   "LeftUpperLeg",  "LeftLowerLeg",
    "LeftFoot",     "RightUpperLeg", "RightLowerLeg", "RightFoot",
};
}  // namespace

ENGINE_REGISTER_ENUM(HumanBodyBones,
                     ({{"Hips", 0}, {"Spine", 1}, {"Chest", 2}, {"Head", 3}, {"LeftUpperArm", 4},
                       {"LeftLowerArm", 5}, {"LeftHand", 6}, {"RightUpperArm", 7}, {"RightLowerArm", 8},
                       {"RightHand", 9}, {"LeftUpperLeg", 10}, {"LeftLowerLeg", 11}, {"LeftFoot", 12},
                       {"RightUpperLeg", 13}, {"RightLowerLeg", 14}, {"RightFoot", 15}}));

std::string_view HumanBoneName(HumanBodyBones bone) {
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : std::string_view{};
}

// The match is exact and case-sensitive: "Head" gives the bone with value 3, while "head" or an
// empty name gives LastBone.
HumanBodyBones HumanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (kNames[i] == name) return static_cast<HumanBodyBones>(i);
    return HumanBodyBones::LastBone;
}

}  // namespace engine
