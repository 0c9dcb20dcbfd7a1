/*
 * Forwards a component's velocities, forces and torques to its Bullet body while body_ is set, and
 * falls back on stored values while it is null. Setters write the stored copy as well as the live
 * body, whereas getters prefer the live one. Non-finite input is dropped silently throughout,
 * since one NaN would spread through the simulation.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Rigidbody, "engine.Rigidbody", Component) {
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("freezeRotation", &Rigidbody::freezeRotation);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().Add(this); }

void Rigidbody::OnDisable() {
    // Installed() rather than Get(), so that tearing down a component never creates a world.
    if (PhysicsWorld* w = PhysicsWorld::Installed(); w && body_) w->Remove(this);
}

void Rigidbody::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Installed(); w && body_) w->Remove(this);
}

Vec3 Rigidbody::velocity() const { return body_ ? FromBt(body_->object->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!math::IsFinite(v)) return;
    velocity_ = v;
    // A kinematic body only has the value stored; Bullet is not told.
    if (body_ && !isKinematic) {
        body_->object->setLinearVelocity(ToBt(v));
        // A sleeping body would keep still despite its new velocity.
        body_->object->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    return body_ ? FromBt(body_->object->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!math::IsFinite(w)) return;
    angularVelocity_ = w;
    if (body_ && !isKinematic) {
        body_->object->setAngularVelocity(ToBt(w));
        body_->object->activate(true);
    }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!math::IsFinite(force) || isKinematic) return;
    // A mass of zero or less counts as 1, which keeps the divisions below finite.
    const float m = mass > 0 ? mass : 1.0f;
    if (!body_) {
        // Out of the world only the instant kinds are kept, as velocity.
        if (mode == ForceMode::Impulse) velocity_ += force / m;
        else if (mode == ForceMode::VelocityChange) velocity_ += force;
        return;
    }
    btRigidBody& o = *body_->object;
    switch (mode) {
    case ForceMode::Force: o.applyCentralForce(ToBt(force)); break;
    // Bullet divides force by mass, so multiplying first cancels it: acceleration 5 at mass 2
    // becomes force 10, and 10 / 2 gives 5.
    case ForceMode::Acceleration: o.applyCentralForce(ToBt(force * m)); break;
    // Changes velocity at once, so velocity() shows it before the next step, while forces
    // accumulate until then.
    case ForceMode::Impulse: o.setLinearVelocity(o.getLinearVelocity() + ToBt(force / m)); break;
    case ForceMode::VelocityChange: o.setLinearVelocity(o.getLinearVelocity() + ToBt(force)); break;
    }
    o.activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    // Without a body nothing is kept, unlike the instant kinds in AddForce.
    if (!math::IsFinite(torque) || isKinematic || !body_ || freezeRotation) return;
    btRigidBody& o = *body_->object;
    const btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force: o.applyTorque(t); break;
    // Bullet stores the inverse inertia; inverting it gives the torque that yields this angular
    // acceleration whatever the body's shape.
    case ForceMode::Acceleration: o.applyTorque(o.getInvInertiaTensorWorld().inverse() * t); break;
    case ForceMode::Impulse: o.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: o.setAngularVelocity(o.getAngularVelocity() + t); break;
    }
    o.activate(true);
}

void Rigidbody::MovePosition(const Vec3& position) {
    if (!math::IsFinite(position)) return;
    transform()->SetPosition(position);
    // The world notices the moved transform at the next sync and puts the body there.
}

}  // namespace engine
