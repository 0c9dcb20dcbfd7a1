#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionFlags.h"
#include "engine/physics/ControllerColliderHit.h"

#include <vector>

namespace engine {

// An upright capsule moved by collide-and-slide: it never passes through solid colliders or other
// capsules, climbs steps up to stepOffset, does not walk up slopes steeper than slopeLimit and keeps
// skinWidth of clearance. It ignores the object's rotation and scale (always upright, sizes in metres).
// Disabling the component takes it out of the world, so a teleport is: disable, set position, enable.
class CharacterController : public Collider {
public:
    float radius = 0.5f;           // must be positive
    float height = 2.0f;           // full height including caps; must be positive
    float slopeLimit = 45.0f;      // degrees; steeper ground is a wall
    float stepOffset = 0.3f;       // highest step climbed without jumping
    float skinWidth = 0.08f;       // clearance kept from everything solid
    float minMoveDistance = 0.001f;// shorter motions do not move (they still probe the ground)
    // (center, inherited from Collider, offsets the capsule from the object's position)

    // Moves by motion (world units), sliding along what it hits. Sends OnControllerColliderHit to the
    // object's components once per collider bumped. A motion that is not finite, or a controller that
    // is not in the world, moves nothing and returns None.
    CollisionFlags Move(const Vec3& motion);

    // Whether the last Move ended on walkable ground.
    bool isGrounded() const { return grounded_; }
    // Displacement of the last Move divided by the fixed step (or the frame time outside physics).
    Vec3 velocity() const { return velocity_; }
    CollisionFlags collisionFlags() const { return flags_; }

    ColliderShape LocalShape() const override;

    void OnDisable() override;

private:
    friend class PhysicsWorld;
    bool grounded_ = false;
    Vec3 velocity_{0.0f};
    CollisionFlags flags_ = CollisionFlags::None;
    bool dispatching_ = false;
    std::vector<ControllerColliderHit> hits_;  // reused by every Move
};

}  // namespace engine
