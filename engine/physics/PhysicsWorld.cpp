/*
 * Keeps the single physics world, sets up the Bullet objects behind it and decides which bodies
 * may meet. Install creates or replaces the world and registers it with the engine, and Get
 * installs one on demand. A pair passes two gates: the broadphase filter by trigger flag, owner
 * and kind, then the dispatcher by MayTouch. Triggers stop at the second gate, because
 * UpdateTriggers finds their overlaps itself through Distance.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/CapsuleMath.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

// The system itself: installing the world, the Bullet set-up, the layer matrix.
// Bodies entering and leaving: PhysicsBodies.cpp; the step: PhysicsStep.cpp; triggers: PhysicsTriggers.cpp;
// queries: PhysicsQueries.cpp.

namespace engine {
namespace {

// Null until the first Install; the static lives until the program exits.
std::unique_ptr<PhysicsWorld>& Owned() {
    static std::unique_ptr<PhysicsWorld> world;
    return world;
}

}  // namespace

using namespace phys;

// ---- filters -----------------------------------------------------------------------------------

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // A pair needs a collider on both sides and different owners. Two solids also need at least
    // one Dynamic body, so a Character against a Kinematic body makes no pair here.
    const PhysicsBody* a = BodyOf(p0);
    const PhysicsBody* b = BodyOf(p1);
    if (!a || !b || !a->collider || !b->collider || a->owner == b->owner) return false;
    if (a->trigger && b->trigger) return false;
    if (a->trigger || b->trigger) return true;
    return a->kind == BodyKind::Dynamic || b->kind == BodyKind::Dynamic;
}

bool PhysicsDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    // Runs for pairs the filter let through. Bullet's own test comes last and also drops pairs in
    // which both objects are inactive.
    const PhysicsBody* ba = BodyOf(a);
    const PhysicsBody* bb = BodyOf(b);
    if (!ba || !bb || ba->trigger || bb->trigger || !impl_.MayTouch(*ba, *bb)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

// ---- impl --------------------------------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl(const PhysicsSettings& s) : settings(s), dispatcher(&config, *this) {
    // Bullet keeps these four pointers without owning them, so they must outlive the world.
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Moving a proxy only updates the tree; pairs are found once per step (and only when bodies simulate).
    broadphase.m_deferedcollide = true;
    // Bullet now refreshes bounds only for active objects, so moving any other body has to update
    // its bounds too.
    world->setForceUpdateAllAabbs(false);
    // A setting of 0 or less still gives one solver pass.
    world->getSolverInfo().m_numIterations = std::max(1, s.solverIterations);
    // Step compares this copy with Physics::gravity and passes gravity on to the bodies only when
    // the two differ.
    gravity = Physics::gravity;
    world->setGravity(ToBt(gravity));
    // Starting capacities, not limits; they spare the first steps repeated regrowth.
    bodies.reserve(1024);
    parked.reserve(64);
    previous.reserve(256);
    current.reserve(256);
    carriedOverlaps.reserve(64);
    merged.reserve(256);
    crossed.reserve(64);
    crossedBefore.reserve(64);
    events.reserve(64);
    candidates.reserve(256);
    moveCandidates.reserve(256);
    queryScratch.reserve(256);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    // Bullet holds raw pointers to the objects, so each leaves the world before its body is freed.
    for (auto& b : bodies) world->removeCollisionObject(b->object.get());
    bodies.clear();
}

// Takes the closed-form capsule tests where both shapes allow it and the general convex test
// otherwise. A negative distance means overlap, which is what the trigger pass looks for.
bool PhysicsWorldImpl::Distance(const PhysicsBody& a, const PhysicsBody& b, ContactResult& out) const {
    if (a.Upright() && b.Upright()) {
        out.distance = capsule::Distance(a.Position(), a.shapeDesc.halfSegment, a.shapeDesc.radius, b.Position(),
                                         b.shapeDesc.halfSegment, b.shapeDesc.radius, out.normal, out.pointOnB);
        return true;
    }
    if ((a.Upright() && b.uprightBox) || (a.uprightBox && b.Upright())) {
        const PhysicsBody& cap = a.Upright() ? a : b;
        const PhysicsBody& box = a.Upright() ? b : a;
        Vec3 n, onBox;
        // The test works in the box's local frame, so the capsule goes in relative to the box and
        // the normal and point come back rotated to world space.
        out.distance = capsule::DistanceBox(box.ToLocal(cap.Position() - box.Position()), cap.shapeDesc.halfSegment,
                                            cap.shapeDesc.radius, box.shapeDesc.halfExtents, n, onBox);
        n = box.ToWorld(n);
        const Vec3 onBoxWorld = box.Position() + box.ToWorld(onBox);
        if (&cap == &a) {
            out.normal = n;
            out.pointOnB = onBoxWorld;
        } else {
            // The box test's normal points from box to capsule; with the box as a, it is flipped
            // to keep the order of the arguments.
            out.normal = -n;
            out.pointOnB = cap.Position() + n * -cap.shapeDesc.radius;
        }
        return true;
    }
    return ConvexDistance(static_cast<const btConvexShape*>(a.object->getCollisionShape()),
                          a.object->getWorldTransform(),
                          static_cast<const btConvexShape*>(b.object->getCollisionShape()),
                          b.object->getWorldTransform(), out);
}

// ---- the system --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : settings_(settings), impl_((InstallBulletMemory(), std::make_unique<PhysicsWorldImpl>(settings))) {
    ResetLayerMatrix();
}

PhysicsWorld::~PhysicsWorld() {
    // Components may outlive us; they must not call back.
    for (auto& b : impl_->bodies) {
        if (b->collider) b->collider->body_ = nullptr;
        if (b->rigidbody) b->rigidbody->body_ = nullptr;
    }
    for (auto& b : impl_->parked) b->collider->parked_ = nullptr;
}

PhysicsWorld& PhysicsWorld::Install(const PhysicsSettings& settings) {
    std::unique_ptr<PhysicsWorld>& owned = Owned();
    // The old world leaves the engine's list before the assignment destroys it; references from an
    // earlier Install or Get are dead afterwards.
    if (owned) Engine::Get().RemoveSystem(owned.get());
    owned = std::make_unique<PhysicsWorld>(settings);
    Engine::Get().AddSystem(owned.get());
    return *owned;
}

PhysicsWorld& PhysicsWorld::Get() {
    PhysicsWorld* w = Owned().get();
    if (!w) return Install();
    // An existing world that the engine no longer lists is registered again, not rebuilt.
    if (!Engine::Get().FindSystem<PhysicsWorld>()) Engine::Get().AddSystem(w);
    return *w;
}

PhysicsWorld* PhysicsWorld::Installed() { return Owned().get(); }

int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (const auto& b : impl_->bodies)
        if (b->collider) ++n;
    return n;
}
int PhysicsWorld::rigidbodyCount() const { return impl_->simulatedCount; }
// UpdateTriggers ends by swapping the new overlaps into previous, so this counts the latest pass,
// without triggers that were only passed through.
int PhysicsWorld::triggerOverlapCount() const { return static_cast<int>(impl_->previous.size()); }

bool PhysicsWorld::LayersCollide(int a, int b) const { return impl_->LayersCollide(a, b); }

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::Warn("physics: layer pair ({}, {}) is out of range 0..31; matrix unchanged", a, b);
        return;
    }
    // Both rows change together to keep the matrix symmetric: for layers 1 and 3, row 1 changes
    // bit 3 and row 3 changes bit 1.
    auto& m = impl_->matrix;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}

void PhysicsWorld::ResetLayerMatrix() {
    impl_->matrix.fill(0xFFFFFFFFu);
    const int ignore = Layers::NameToLayer("IgnoreCollision");
    const int ground = Layers::NameToLayer("Ground");
    if (ignore >= 0) {
        // With ignore at 3 and ground at 8, row 3 ends as 0x100 and every other row except 8 loses
        // bit 3. If Ground is not found, the ignore layer collides with nothing.
        for (int l = 0; l < 32; ++l) SetLayersCollide(ignore, l, l == ground);
    }
}

void PhysicsWorld::OnSceneUnloading(Scene&) {
    // The scene's objects are disabled right after this; their overlaps end with them.
}

}  // namespace engine
