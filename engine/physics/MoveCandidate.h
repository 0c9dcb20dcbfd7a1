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

}  // namespace engine
