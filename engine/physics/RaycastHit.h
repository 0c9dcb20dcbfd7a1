#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Transform;

// Result of Physics::Raycast and Physics::SphereCast.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0.0f};      // world contact point
    Vec3 normal{0.0f};     // surface normal at the contact
    float distance = 0.0f; // along the cast direction from the origin
    Transform* transform = nullptr;  // the collider's transform
};

}  // namespace engine
