#pragma once

// What a capsule's sweeps read of one body that may block its move, laid side by side: a move
// sweeps the same few bodies several times (up, sideways, down), and the crowd grid keeps one of
// these beside each member so that a move reads its neighbours without visiting them.

#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

struct PhysicsBody;

struct MoveCandidate {
    enum class Form : uint8_t { Upright, UprightBox, Other };
    float minX, maxX, minY, maxY, minZ, maxZ;  // exact bounds
    Vec3 position;                             // shape centre
    float halfSegment, radius;                 // upright capsule or sphere
    Form form;
    PhysicsBody* body;
};

// Whether c's bounds miss the box [lo, hi]. The six tests are joined without short cuts: which of them
// fails is hard to predict, so one branch costs less than six.
inline bool Apart(const MoveCandidate& c, float loX, float loY, float loZ, float hiX, float hiY, float hiZ) {
    return (c.maxX < loX) | (c.minX > hiX) | (c.maxY < loY) | (c.minY > hiY) | (c.maxZ < loZ) | (c.minZ > hiZ);
}

}  // namespace engine
