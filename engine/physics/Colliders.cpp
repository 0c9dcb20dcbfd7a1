/*
 * Connects the collider components to the reflection system and to the physics world. Enabling a
 * collider adds it to the world, disabling removes it, and destruction also gives up a body kept
 * parked for its return. Each concrete class describes its unscaled dimensions through LocalShape.
 * CharacterController::Move hands the motion to the world, which does the actual work.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Collider, "engine.Collider", Component) {
    t.Field("isTrigger", &Collider::isTrigger);
    t.Field("center", &Collider::center);
}
ENGINE_REGISTER_COMPONENT(BoxCollider, "engine.BoxCollider", Collider) { t.Field("size", &BoxCollider::size); }
ENGINE_REGISTER_COMPONENT(SphereCollider, "engine.SphereCollider", Collider) {
    t.Field("radius", &SphereCollider::radius);
}
ENGINE_REGISTER_COMPONENT(CapsuleCollider, "engine.CapsuleCollider", Collider) {
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
}
// Only the settings are registered; ground state, velocity and flags are results of the last Move.
ENGINE_REGISTER_COMPONENT(CharacterController, "engine.CharacterController", Collider) {
    t.Field("radius", &CharacterController::radius);
    t.Field("height", &CharacterController::height);
    t.Field("slopeLimit", &CharacterController::slopeLimit);
    t.Field("stepOffset", &CharacterController::stepOffset);
    t.Field("skinWidth", &CharacterController::skinWidth);
    t.Field("minMoveDistance", &CharacterController::minMoveDistance);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr; }

void Collider::OnEnable() { PhysicsWorld::Get().Add(this); }

// Leaving uses Installed and accepts null, unlike OnEnable, so a collider can still be torn down
// when no world is installed.
void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Installed(); w && body_) w->Remove(this);
}

void Collider::OnDestroy() {
    PhysicsWorld* w = PhysicsWorld::Installed();
    if (w && body_) w->Remove(this);
    // Tested after Remove, so a body parked by that call is forgotten too.
    if (w && parked_) w->Forget(this);
}

// Covers a collider destroyed while its parked body is still held.
Collider::~Collider() {
    if (PhysicsWorld* w = PhysicsWorld::Installed(); w && parked_) w->Forget(this);
}

ColliderShape BoxCollider::LocalShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size;
    return s;
}

ColliderShape SphereCollider::LocalShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius;
    return s;
}

ColliderShape CapsuleCollider::LocalShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

ColliderShape CharacterController::LocalShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    // Fixed to Y, as the controller is always upright.
    s.direction = 1;
    return s;
}

CollisionFlags CharacterController::Move(const Vec3& motion) {
    if (PhysicsWorld* w = PhysicsWorld::Installed(); w && inWorld()) return w->Move(*this, motion);
    // Out of the world, a bad motion is still forwarded so that it gets logged; the world refuses
    // it before using the null body.
    if (!math::IsFinite(motion) && PhysicsWorld::Installed()) return PhysicsWorld::Installed()->Move(*this, motion);
    return CollisionFlags::None;
}

void CharacterController::OnDisable() {
    // The base call takes the body out of the world first; the results of the last Move are then
    // cleared, so a re-enabled controller starts ungrounded.
    Collider::OnDisable();
    // Out of the world it stands on nothing and does not move.
    grounded_ = false;
    velocity_ = Vec3{0.0f};
    flags_ = CollisionFlags::None;
}

}  // namespace engine
