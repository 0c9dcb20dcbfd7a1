#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// An oriented box; follows the object's rotation and scale.
class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};  // full size, local space; each axis must be positive

    ColliderShape LocalShape() const override;
};

}  // namespace engine
