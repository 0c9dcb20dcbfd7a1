#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere; scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // must be positive

    ColliderShape LocalShape() const override;
};

}  // namespace engine
