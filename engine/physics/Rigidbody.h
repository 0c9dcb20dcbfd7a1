#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/ForceMode.h"

namespace engine {

class PhysicsWorld;
struct PhysicsBody;

// Makes its object move under forces, gravity and contacts. Its shape is the first solid collider on the
// same object (a body with no collider still moves but touches nothing). The world writes the object's
// position and rotation after every physics step.
class Rigidbody : public Component {
public:
    float mass = 1.0f;          // kilograms; must be positive
    float drag = 0.0f;          // linear damping per second
    float angularDrag = 0.05f;  // angular damping per second
    bool useGravity = true;
    bool isKinematic = false;   // moved only by its transform; pushes others, is not pushed
    bool freezeRotation = false;

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;         // radians per second
    void SetAngularVelocity(const Vec3& w);
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Puts the body somewhere at once (no sweep) and keeps its velocity.
    void MovePosition(const Vec3& position);

    bool inWorld() const { return body_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    PhysicsBody* body_ = nullptr;  // the body of the shaping collider, owned by the world
    // Kept while out of the world so a re-enabled body resumes.
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
};

}  // namespace engine
