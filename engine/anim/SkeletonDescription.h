#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetDatabase;

// A skeleton as data: bones with their parent and rest pose. The humanoid bones are found by name
// (see HumanBodyBones); a description may hold other bones too (a tail, a cape).
//
//   {"bones": [{"name": "Hips", "parent": "", "position": [0, 0.9, 0]},
//              {"name": "Spine", "parent": "Hips", "position": [0, 0.12, 0], "rotation": [0, 0, 0]}, ...]}
//
// "parent" "" hangs the bone under the skeleton's object. Parents come before their children.
// Rotations are Euler degrees or a quaternion [x, y, z, w].
struct SkeletonDescription {
    struct Bone {
        std::string name;
        int parent = -1;  // index into bones, -1 for the skeleton's object
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
    };
    std::vector<Bone> bones;

    // Index of the bone of that name, or -1.
    int Find(std::string_view name) const;

    // Parses a description; errors name `file` and the bone.
    static std::shared_ptr<SkeletonDescription> Parse(const std::string& file, AssetDatabase& db);
};

}  // namespace engine
