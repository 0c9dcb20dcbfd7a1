// Colliders and rigid bodies entering and leaving the world.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace phys {

namespace {

// A crowd body in Bullet's tree, so that a simulated body bumps into it as into any other solid.
void AddGuest(PhysicsWorldImpl& impl, PhysicsBody& b) {
    if (b.guest) return;
    impl.world->addCollisionObject(b.object.get(), 1, -1);
    b.object->setActivationState(ISLAND_SLEEPING);
    b.guest = true;
    b.fatValid = false;
    Track(impl, b);
}

void RemoveGuest(PhysicsWorldImpl& impl, PhysicsBody& b) {
    if (!b.guest) return;
    impl.world->removeCollisionObject(b.object.get());
    b.guest = false;
}

// What a parked body brings back: its shape and Bullet object, to be used again as new ones.
struct KeptParts {
    std::unique_ptr<btCollisionShape> shape;
    ShapeDesc shapeDesc;
    std::unique_ptr<btRigidBody> object;
};

std::unique_ptr<PhysicsBody> TakeParked(PhysicsWorldImpl& impl, PhysicsBody& b) {
    const size_t slot = static_cast<size_t>(b.parkedSlot);
    std::unique_ptr<PhysicsBody> body = std::move(impl.parked[slot]);
    if (slot + 1 != impl.parked.size()) {
        impl.parked[slot] = std::move(impl.parked.back());
        impl.parked[slot]->parkedSlot = static_cast<int32_t>(slot);
    }
    impl.parked.pop_back();
    return body;
}

// Takes a body out of the parked ones, emptied to a new body's state; its Bullet parts go to kept.
std::unique_ptr<PhysicsBody> Unpark(PhysicsWorldImpl& impl, PhysicsBody& b, KeptParts& kept) {
    std::unique_ptr<PhysicsBody> body = TakeParked(impl, b);
    kept.shape = std::move(body->shape);
    kept.shapeDesc = body->shapeDesc;
    kept.object = std::move(body->object);
    *body = PhysicsBody{};
    return body;
}

// A shape depends on its description only: the kept one serves when that is unchanged.
std::unique_ptr<btCollisionShape> ShapeOf(const ShapeDesc& desc, KeptParts& kept) {
    if (kept.shape && kept.shapeDesc == desc) return std::move(kept.shape);
    return MakeShape(desc);
}

// A Bullet body as constructed afresh; a kept one is rebuilt in its own memory, so it has not a
// field of its past (velocities, sleep timer, cached contact data, world index).
std::unique_ptr<btRigidBody> ObjectOf(const btRigidBody::btRigidBodyConstructionInfo& info, KeptParts& kept) {
    if (!kept.object) return std::make_unique<btRigidBody>(info);
    btRigidBody* o = kept.object.release();
    o->~btRigidBody();
    return std::unique_ptr<btRigidBody>(new (o) btRigidBody(info));
}

}  // namespace

void AddToBullet(PhysicsWorldImpl& impl, PhysicsBody& b) {
    btRigidBody* o = b.object.get();
    b.fatValid = false;
    int flags = o->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!b.collider) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    switch (b.kind) {
    case BodyKind::Static: flags |= btCollisionObject::CF_STATIC_OBJECT; break;
    case BodyKind::Character:
    case BodyKind::Kinematic: flags |= btCollisionObject::CF_KINEMATIC_OBJECT; break;
    case BodyKind::Dynamic: break;
    }
    o->setCollisionFlags(flags);
    b.entered = true;
    if (b.crowdBound) {
        // Moves, triggers and queries find it in the crowd grids; keeping a crowd's bounds up to
        // date in Bullet's tree every step is what a crowd's step would mostly cost.
        if (!b.trigger && impl.simulatedCount > 0) AddGuest(impl, b);
    } else if (b.kind == BodyKind::Dynamic || b.kind == BodyKind::Kinematic) {
        impl.world->addRigidBody(o, 1, -1);
        if (b.kind == BodyKind::Kinematic) o->setActivationState(DISABLE_DEACTIVATION);
        else o->activate(true);
        if (b.kind == BodyKind::Dynamic && ++impl.simulatedCount == 1) {
            // Something simulates: it must meet the crowd's solids as it meets every other solid.
            for (PhysicsBody* m : impl.crowd.members()) AddGuest(impl, *m);
        }
    } else {
        // Not simulated: kept asleep so the world never recomputes their bounds; we do when they move.
        impl.world->addCollisionObject(o, 1, -1);
        o->setActivationState(ISLAND_SLEEPING);
    }
    Track(impl, b);
    b.stepStart = b.position;  // entering is not a motion through what lies on the way
}

void RemoveFromBullet(PhysicsWorldImpl& impl, PhysicsBody& b) {
    impl.grid.Remove(b);
    impl.CrowdOf(b).Remove(b);
    b.entered = false;
    if (b.crowdBound) {
        RemoveGuest(impl, b);
    } else if (b.kind == BodyKind::Dynamic || b.kind == BodyKind::Kinematic) {
        impl.world->removeRigidBody(b.object.get());
        if (b.kind == BodyKind::Dynamic && --impl.simulatedCount == 0) {
            for (PhysicsBody* m : impl.crowd.members()) RemoveGuest(impl, *m);
        }
    } else {
        impl.world->removeCollisionObject(b.object.get());
    }
}

void ForgetOverlaps(PhysicsWorldImpl& impl, const PhysicsBody* b) {
    std::erase_if(impl.previous, [b](const TriggerOverlap& o) { return o.trigger == b || o.other == b; });
    std::erase_if(impl.crossedBefore, [b](const TriggerOverlap& o) { return o.trigger == b || o.other == b; });
    if (impl.dispatching && b->collider) {
        for (TriggerEvent& e : impl.events)
            if (e.trigger == b->collider || e.other == b->collider) e.trigger = e.other = nullptr;
    }
}

void ReadTransform(const Transform* t, Vec3& p, Quat& q, Vec3& s) {
    p = t->position();
    q = t->rotation();
    s = t->lossyScale();
}

void SetMassProps(PhysicsBody& b, const Rigidbody& rb) {
    btVector3 inertia(0, 0, 0);
    const float mass = rb.mass > 0 && std::isfinite(rb.mass) ? rb.mass : 1.0f;
    // Without a collider the inertia is that of a solid sphere, 2/5 * m * r^2 with the placeholder
    // radius 0.1: a mass of 5 gives 0.4 * 5 * 0.01 = 0.02 about each axis.
    if (b.collider) b.object->getCollisionShape()->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.01f);
    b.object->setMassProps(mass, inertia);
    // setMassProps stores inertia in the body's own axes; this derives the world-space tensor from
    // the current rotation.
    b.object->updateInertiaTensor();
}

// Drag per second as Bullet damping: v *= (1 - d)^dt matches v *= exp(-drag * dt).
void ApplyBodySettings(PhysicsBody& b, const Rigidbody& rb, const Vec3& gravity) {
    // Negative or non-finite drag counts as none. Drag 2 gives a damping of 1 - e^-2 = 0.865, so
    // over 0.5 s velocity is multiplied by 0.135^0.5 = 0.368, which is e^-1.
    const float drag = std::isfinite(rb.drag) ? std::max(0.0f, rb.drag) : 0.0f;
    const float angular = std::isfinite(rb.angularDrag) ? std::max(0.0f, rb.angularDrag) : 0.0f;
    b.object->setDamping(1.0f - std::exp(-drag), 1.0f - std::exp(-angular));
    b.object->setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
    b.object->setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    if (b.kind != BodyKind::Dynamic) return;
    const float mass = rb.mass > 0 && std::isfinite(rb.mass) ? rb.mass : 1.0f;
    // SyncTransforms calls this for each Rigidbody it keeps, so inertia is recomputed just when
    // the mass really changed. The relative tolerance absorbs the rounding of storing 1/mass, and
    // the first test avoids dividing by zero.
    if (b.object->getInvMass() <= 0 || std::fabs(1.0f / b.object->getInvMass() - mass) > 1e-6f * mass)
        SetMassProps(b, rb);
}

}  // namespace phys

using namespace phys;

void PhysicsWorld::Add(Collider* c) {
    if (c->body_) return;
    PhysicsWorldImpl& impl = *impl_;
    GameObject* go = c->gameObject();
    ShapeDesc desc;
    std::string why;
    if (!ComputeShape(*c, desc, why)) {
        Log::Error("physics: {}: {}; the collider stays out of the world", Describe(*c), why);
        return;
    }
    Vec3 p, s;
    Quat q;
    ReadTransform(c->transform(), p, q, s);
    if (!math::IsFinite(p) || !math::IsFinite(q) || !math::IsFinite(c->center)) {
        Log::Error("physics: {}: position ({}, {}, {}) or centre is not finite; the collider stays out of the world",
                   Describe(*c), p.x, p.y, p.z);
        return;
    }
    KeptParts kept;
    std::unique_ptr<PhysicsBody> body;
    if (PhysicsBody* parked = c->parked_) {
        c->parked_ = nullptr;
        body = Unpark(impl, *parked, kept);
    } else {
        body = std::make_unique<PhysicsBody>();
    }
    PhysicsBody& b = *body;
    b.collider = c;
    b.controller = dynamic_cast<CharacterController*>(c);
    if (b.controller) b.controller->hits_.reserve(16);  // bumps are recorded per move without allocating
    b.kind = b.controller ? BodyKind::Character : BodyKind::Static;
    b.trigger = b.controller ? false : c->isTrigger;
    b.owner = OwnerOf(go);
    // A capsule's own colliders (a fighter's join volume) move with it every step: filed with it.
    b.crowdBound = b.controller || (b.owner != go && b.owner->GetComponent<CharacterController>() &&
                                    !b.owner->GetComponent<Rigidbody>());
    b.serial = impl.nextSerial++;
    b.layer = go->layer();
    b.shapeDesc = desc;
    b.shape = ShapeOf(desc, kept);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.shape.get(), btVector3(0, 0, 0));
    b.object = ObjectOf(info, kept);
    b.object->setUserPointer(&b);
    b.object->setWorldTransform(ShapeTransform(b, p, q, s, c->center));
    b.object->setInterpolationWorldTransform(b.object->getWorldTransform());
    b.syncedPosition = p;
    b.syncedRotation = q;
    b.syncedScale = s;
    b.syncedCenter = c->center;
    b.uprightAxis = UprightAxis(b);
    b.uprightBox = UprightBox(b);
    UpdateBounds(b);
    AddToBullet(impl, b);
    c->body_ = &b;
    impl.bodies.push_back(std::move(body));

    // A Rigidbody on this object that has no shape yet takes this one.
    if (!b.controller && !b.trigger) {
        if (Rigidbody* rb = go->GetComponent<Rigidbody>(); rb && rb->body_ && !rb->body_->collider) {
            Remove(rb);
            Add(rb);
        }
    }
}

void PhysicsWorld::Remove(Collider* c) {
    PhysicsBody* b = c->body_;
    if (!b) return;
    Rigidbody* rb = b->rigidbody;
    if (rb) Remove(rb);  // back to a static body first, then drop it; the Rigidbody rebinds below
    PhysicsWorldImpl& impl = *impl_;
    ForgetOverlaps(impl, b);
    RemoveFromBullet(impl, *b);
    c->body_ = nullptr;
    auto it = std::find_if(impl.bodies.begin(), impl.bodies.end(), [b](const auto& u) { return u.get() == b; });
    if (it != impl.bodies.end()) {
        // Kept for the collider's return: a pooled object comes back without allocating.
        b->parkedSlot = static_cast<int32_t>(impl.parked.size());
        impl.parked.push_back(std::move(*it));
        impl.bodies.erase(it);
        c->parked_ = b;
    }
    if (rb && rb->isActiveAndEnabled()) Add(rb);
}

void PhysicsWorld::Forget(Collider* c) {
    PhysicsBody* b = c->parked_;
    if (!b) return;
    c->parked_ = nullptr;
    TakeParked(*impl_, *b);  // and dropped
}

void PhysicsWorld::Add(Rigidbody* rb) {
    if (rb->body_) return;
    PhysicsWorldImpl& impl = *impl_;
    if (!(rb->mass > 0) || !std::isfinite(rb->mass)) {
        Log::Error("physics: {}: mass {} must be positive and finite; the body stays out of the world", Describe(*rb),
                   rb->mass);
        return;
    }
    GameObject* go = rb->gameObject();
    PhysicsBody* shaped = nullptr;
    for (const auto& comp : go->components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        // The first static, non-trigger collider in component order gives the body its shape;
        // later ones stay static bodies of their own.
        if (!c || !c->body_ || c->body_->kind != BodyKind::Static || c->body_->trigger) continue;
        shaped = c->body_;
        break;
    }
    PhysicsBody* b = shaped;
    if (b) {
        // Done while kind is still Static, to match how the body was entered.
        RemoveFromBullet(impl, *b);
    } else {
        Vec3 p, s;
        Quat q;
        ReadTransform(rb->transform(), p, q, s);
        if (!math::IsFinite(p) || !math::IsFinite(q)) {
            Log::Error("physics: {}: position is not finite; the body stays out of the world", Describe(*rb));
            return;
        }
        auto body = std::make_unique<PhysicsBody>();
        b = body.get();
        b->owner = go;
        b->serial = impl.nextSerial++;
        b->layer = go->layer();
        b->shapeDesc.kind = ColliderShape::Kind::Sphere;
        b->shapeDesc.radius = 0.1f;
        b->shape = MakeShape(b->shapeDesc);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b->shape.get(), btVector3(1, 1, 1));
        b->object = std::make_unique<btRigidBody>(info);
        b->object->setUserPointer(b);
        b->object->setWorldTransform(btTransform(ToBt(q), ToBt(p)));
        b->syncedPosition = p;
        b->syncedRotation = q;
        b->syncedScale = s;
        impl.bodies.push_back(std::move(body));
    }
    b->rigidbody = rb;
    rb->body_ = b;
    b->kind = rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    // Mass goes before AddToBullet, which repairs the static flag that zero mass sets, and before
    // ApplyBodySettings, because Bullet turns gravity into a force using the mass.
    if (b->kind == BodyKind::Dynamic) SetMassProps(*b, *rb);
    else b->object->setMassProps(0.0f, btVector3(0, 0, 0));
    AddToBullet(impl, *b);
    // Adding a dynamic body gives it the world's gravity, so useGravity = false takes effect just
    // because the settings are applied afterwards.
    ApplyBodySettings(*b, *rb, impl.gravity);
    b->object->setLinearVelocity(rb->isKinematic ? btVector3(0, 0, 0) : ToBt(rb->velocity_));
    b->object->setAngularVelocity(rb->isKinematic ? btVector3(0, 0, 0) : ToBt(rb->angularVelocity_));
    // Bullet derives a kinematic body's velocity from the gap between these two transforms; making
    // them equal keeps entry from looking like motion.
    b->object->setInterpolationWorldTransform(b->object->getWorldTransform());
}

void PhysicsWorld::Remove(Rigidbody* rb) {
    PhysicsBody* b = rb->body_;
    if (!b) return;
    PhysicsWorldImpl& impl = *impl_;
    // Saved on the component so that removing and adding it again, as SyncTransforms does when
    // isKinematic changes, carries the motion over.
    rb->velocity_ = FromBt(b->object->getLinearVelocity());
    rb->angularVelocity_ = FromBt(b->object->getAngularVelocity());
    RemoveFromBullet(impl, *b);
    rb->body_ = nullptr;
    b->rigidbody = nullptr;
    if (b->collider) {
        // The collider stays, as a static one.
        b->kind = BodyKind::Static;
        b->object->setMassProps(0.0f, btVector3(0, 0, 0));
        b->object->setLinearVelocity(btVector3(0, 0, 0));
        b->object->setAngularVelocity(btVector3(0, 0, 0));
        AddToBullet(impl, *b);
        UpdateBounds(*b);
        return;
    }
    // With no collider left to keep, the body is destroyed, so overlaps must let go of its pointer
    // first.
    ForgetOverlaps(impl, b);
    auto it = std::find_if(impl.bodies.begin(), impl.bodies.end(), [b](const auto& u) { return u.get() == b; });
    if (it != impl.bodies.end()) impl.bodies.erase(it);
}

}  // namespace engine
