#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct PhysicsBody;

// The shape a collider asks for, in its object's local space (scale is applied by the world).
struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 size{1.0f};     // box: full size
    float radius = 0.5f; // sphere, capsule
    float height = 2.0f; // capsule: total height including both caps
    int direction = 1;   // capsule axis: 0 = x, 1 = y, 2 = z
};

// A solid or trigger volume on a game object. Takes part in physics while enabled on an active object:
// it enters the world in OnEnable and leaves it in OnDisable / OnDestroy.
// Without a Rigidbody it is static; moving its transform moves it at the next physics step.
// Fields may be changed at run time; the world picks the change up before the next step.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0.0f};  // shape centre in the object's local space

    ~Collider() override;

    // The Rigidbody on this object or the nearest parent, or null.
    Rigidbody* attachedRigidbody() const;

    // The shape this collider describes, before scaling.
    virtual ColliderShape LocalShape() const = 0;

    // True while the collider is part of the physics world.
    bool inWorld() const { return body_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    PhysicsBody* body_ = nullptr;  // owned by the world
    // While disabled: its body, kept by the world for when it comes back.
    PhysicsBody* parked_ = nullptr;
};

}  // namespace engine
