#pragma once

// Whether two upright capsules (or spheres) overlap: the sign of capsule::Distance, found without
// its square root where the answer is plain. A crowd's trigger pass asks this of thousands of
// pairs a step, and nearly all of them lie well inside or well outside each other.

#include "engine/core/Math.h"
#include "engine/physics/CapsuleMath.h"

#include <cmath>

namespace engine::capsule {

// Exactly capsule::Distance(...) < 0. The squared distance over X and Z is compared with the summed
// radii squared, with a band of a thousandth around it, far wider than the rounding of either
// computation: outside the band the answer is certain (inside only when the segments' heights
// overlap, so that the nearest points share a height); within it, or for values that are not
// finite, Distance decides.
inline bool Overlap(const Vec3& ca, float ha, float ra, const Vec3& cb, float hb, float rb) {
    const float dx = ca.x - cb.x, dz = ca.z - cb.z;
    const float flat = dx * dx + dz * dz;
    const float reach = ra + rb;
    const float reach2 = reach * reach;
    if (std::isfinite(flat) && std::isfinite(reach2) && reach > 1e-6f) {
        const float band = 1e-3f * reach2;
        if (flat > reach2 + band) return false;
        const bool level = ca.y - ha <= cb.y + hb && cb.y - hb <= ca.y + ha;
        if (level && flat < reach2 - band) return true;
    }
    Vec3 normal, pointOnB;
    return Distance(ca, ha, ra, cb, hb, rb, normal, pointOnB) < 0.0f;
}

}  // namespace engine::capsule
