// One physics step: colliders follow their transforms, rigid bodies simulate and write theirs back.

#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

using namespace phys;

void PhysicsWorld::PhysicsStep(float dt) { Step(dt); }

namespace {

// A capsule reads only its position, centre and size (capsules are upright and unscaled): true when
// all three are what the world last saw, so the body needs nothing this step.
bool CapsuleInPlace(PhysicsWorldImpl& impl, PhysicsBody& b, const CharacterController& cc) {
    if (const int layer = cc.gameObject()->layer(); layer != b.layer) {
        b.layer = layer;
        impl.crowd.Relayer(b);
    }
    const Vec3 p = cc.transform()->position();
    ShapeDesc desc = b.shapeDesc;
    desc.radius = cc.radius;
    desc.halfSegment = std::max(0.0f, 0.5f * cc.height - cc.radius);
    const bool sized = desc == b.shapeDesc || !(cc.radius > 0 && cc.height > 0) || !std::isfinite(cc.radius) ||
                       !std::isfinite(cc.height);
    return sized && p == b.syncedPosition && cc.center == b.syncedCenter;
}

struct Placement {
    Vec3 position, scale, center;
    Quat rotation;
};

// The body's transform as its component sees it; false (logged once) when any of it is not finite,
// and the body then stays where it was.
bool ReadPlacement(PhysicsBody& b, Placement& out) {
    const Transform* t = b.collider ? b.collider->transform() : b.rigidbody->transform();
    ReadTransform(t, out.position, out.rotation, out.scale);
    out.center = b.collider ? b.collider->center : Vec3{0.0f};
    if (!math::IsFinite(out.position) || !math::IsFinite(out.rotation) || !math::IsFinite(out.scale) ||
        !math::IsFinite(out.center)) {
        if (!b.badTransformLogged) {
            b.badTransformLogged = true;
            Log::Error("physics: {}: position, rotation or centre is not finite; it stays where it was",
                       b.collider ? Describe(*b.collider) : Describe(*b.rigidbody));
        }
        return false;
    }
    b.badTransformLogged = false;
    return true;
}

// Layer, trigger flag and shape follow the collider's fields. True when the body was rebuilt or
// reshaped; a body that turned into a trigger with a rigid body is queued in `rebind`.
bool RefreshCollider(PhysicsWorldImpl& impl, PhysicsBody& b, Collider& c, const Vec3& lossyScale,
                     std::vector<Rigidbody*>& rebind) {
    bool changed = false;
    if (const int layer = c.gameObject()->layer(); layer != b.layer) {
        b.layer = layer;
        impl.CrowdOf(b).Relayer(b);
    }
    const bool trigger = b.controller ? false : c.isTrigger;
    if (trigger != b.trigger) {
        RemoveFromBullet(impl, b);
        b.trigger = trigger;
        AddToBullet(impl, b);
        if (b.rigidbody && trigger) rebind.push_back(b.rigidbody);
        changed = true;
    }
    ShapeDesc desc;
    std::string why;
    if (ComputeShape(c, b.controller != nullptr, lossyScale, desc, why)) {
        b.badShapeLogged = false;
        if (!(desc == b.shapeDesc)) {
            std::unique_ptr<btCollisionShape> shape = MakeShape(desc);
            b.object->setCollisionShape(shape.get());
            b.shape = std::move(shape);
            b.shapeDesc = desc;
            if (b.rigidbody && b.kind == BodyKind::Dynamic) SetMassProps(b, *b.rigidbody);
            changed = true;
        }
    } else if (!b.badShapeLogged) {
        b.badShapeLogged = true;
        Log::Error("physics: {}: {}; keeping its last valid shape", Describe(c), why);
    }
    return changed;
}

// Puts the body where its transform is. A moved transform is a teleport: no sweep through the way
// between, so the step starts there.
void CommitPlacement(PhysicsWorldImpl& impl, PhysicsBody& b, const Placement& at) {
    b.object->setWorldTransform(ShapeTransform(b, at.position, at.rotation, at.scale, at.center));
    b.object->setInterpolationWorldTransform(b.object->getWorldTransform());
    if (b.kind == BodyKind::Dynamic) b.object->activate(true);
    b.syncedPosition = at.position;
    b.syncedRotation = at.rotation;
    b.syncedScale = at.scale;
    b.syncedCenter = at.center;
    b.uprightAxis = UprightAxis(b);
    b.uprightBox = UprightBox(b);
    Track(impl, b);
    b.stepStart = b.position;
}

}  // namespace

void PhysicsWorld::SyncTransforms() {
    PhysicsWorldImpl& impl = *impl_;
    rebind_.clear();
    const size_t count = impl.bodies.size();
    for (size_t i = 0; i < count; ++i) {
        // A crowd's bodies, components and transforms lie scattered over the heap: ask for each a
        // few bodies ahead, the body first, then what it points at once its own line has come.
        if (i + 8 < count) {
            const PhysicsBody* ahead = impl.bodies[i + 8].get();
            Prefetch(ahead);
            Prefetch(reinterpret_cast<const char*>(ahead) + 64);
            Prefetch(reinterpret_cast<const char*>(ahead) + 128);
        }
        if (i + 4 < count) {
            const PhysicsBody& ahead = *impl.bodies[i + 4];
            if (const Component* c = ahead.collider ? static_cast<const Component*>(ahead.collider) : ahead.rigidbody) {
                Prefetch(c);
                Prefetch(reinterpret_cast<const char*>(c) + 64);
            }
        }
        if (i + 2 < count) {
            const PhysicsBody& ahead = *impl.bodies[i + 2];
            if (const Component* c = ahead.collider ? static_cast<const Component*>(ahead.collider) : ahead.rigidbody) {
                Prefetch(c->transform());
                Prefetch(c->gameObject());
            }
        }
        PhysicsBody& b = *impl.bodies[i];
        if (b.controller && CapsuleInPlace(impl, b, *b.controller)) continue;
        Placement at;
        if (!ReadPlacement(b, at)) continue;
        const bool changed = b.collider && RefreshCollider(impl, b, *b.collider, at.scale, rebind_);
        if (Rigidbody* rb = b.rigidbody) {
            if ((b.kind == BodyKind::Kinematic) != rb->isKinematic) rebind_.push_back(rb);
            else ApplyBodySettings(b, *rb, impl.gravity);
        }
        if (!changed && at.position == b.syncedPosition && at.rotation == b.syncedRotation &&
            at.scale == b.syncedScale && at.center == b.syncedCenter)
            continue;
        CommitPlacement(impl, b, at);
    }
    for (Rigidbody* rb : rebind_) {
        Remove(rb);
        if (rb->isActiveAndEnabled()) Add(rb);
    }
    rebind_.clear();
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    PhysicsWorldImpl& impl = *impl_;
    if (Physics::gravity != impl.gravity && math::IsFinite(Physics::gravity)) {
        impl.gravity = Physics::gravity;
        impl.world->setGravity(ToBt(impl.gravity));
        for (auto& b : impl.bodies)
            if (b->rigidbody && b->kind == BodyKind::Dynamic && b->rigidbody->useGravity) {
                b->object->setGravity(ToBt(impl.gravity));
                b->object->activate(true);
            }
    }
    // The crowd's members are filed afresh below: what the sync moves is not re-filed one by one.
    impl.crowd.DeferUntilRebuild();
    impl.crowdTriggers.DeferUntilRebuild();
    SyncTransforms();
    // The trigger pass and the next step's moves find capsules where they are now.
    impl.crowd.Rebuild();
    impl.crowdTriggers.Rebuild();
    if (impl.simulatedCount > 0) {
        impl.world->stepSimulation(dt, 0, dt);
    } else {
        // Nothing simulated: no contact pairs are needed, only a tidy tree for the queries.
        btDbvt& moving = impl.broadphase.m_sets[0];
        moving.optimizeIncremental(1 + (moving.m_leaves * impl.broadphase.m_dupdates) / 100);
    }

    // Simulated bodies write their objects' transforms.
    for (size_t i = 0; i < impl.bodies.size(); ++i) {
        PhysicsBody& b = *impl.bodies[i];
        if (b.kind != BodyKind::Dynamic || !b.object->isActive()) continue;
        const btTransform& x = b.object->getWorldTransform();
        const Quat q = FromBt(x.getRotation());
        const Vec3 center = b.collider ? b.collider->center : Vec3{0.0f};
        Transform* t = b.rigidbody->transform();
        const Vec3 p = FromBt(x.getOrigin()) - q * (center * b.syncedScale);
        if (!math::IsFinite(p) || !math::IsFinite(q)) continue;
        t->SetPositionAndRotation(p, q);
        b.syncedPosition = t->position();
        b.syncedRotation = t->rotation();
        b.uprightAxis = UprightAxis(b);
        b.uprightBox = UprightBox(b);
        Track(impl, b);
    }
    UpdateTriggers();
}

}  // namespace engine
