#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {

// A pose under construction: one rotation per bone slot relative to the rest pose, and the root
// offset. Sources add weighted rotations; Normalize turns the sums into rotations.
struct PoseBuffer {
    std::vector<Quat> rotations;
    Vec3 rootOffset{0.0f};

    void Resize(size_t slots) { rotations.assign(slots, Quat(1, 0, 0, 0)); }
    void Zero() {
        for (Quat& q : rotations) q = Quat(0, 0, 0, 0);
        rootOffset = Vec3(0.0f);
    }
    void SetRest() {
        for (Quat& q : rotations) q = Quat(1, 0, 0, 0);
        rootOffset = Vec3(0.0f);
    }
    // Every slot receives `weight` of the rest pose; clips then trade it for their own rotations.
    void AddRest(float weight) {
        for (Quat& q : rotations) q.w += weight;
    }
    void Normalize() {
        for (Quat& q : rotations) {
            const float len = glm::length(q);
            q = len > 1e-6f ? q / len : Quat(1, 0, 0, 0);
        }
    }
    // this = this * (1 - t) + other * t, slot by slot (both normalised).
    void BlendTowards(const PoseBuffer& other, float t, const std::vector<unsigned char>* mask = nullptr);
};

}  // namespace engine
