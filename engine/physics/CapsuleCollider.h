#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis; height is the full length including both caps.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;  // must be positive
    float height = 2.0f;  // must be positive; a height below 2 * radius makes a sphere
    int direction = 1;    // 0 = x, 1 = y, 2 = z

    ColliderShape LocalShape() const override;
};

}  // namespace engine
