#pragma once

// The Bullet objects behind PhysicsWorld and its reusable scratch buffers. Physics library only.

#include "engine/physics/BodyGrid.h"
#include "engine/physics/CrowdGrid.h"
#include "engine/physics/MoveCandidate.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class PhysicsWorldImpl;

// Narrow phase runs only for pairs with a simulated body, on layers that collide.
class PhysicsDispatcher final : public btCollisionDispatcher {
public:
    PhysicsDispatcher(btCollisionConfiguration* config, const PhysicsWorldImpl& impl)
        : btCollisionDispatcher(config), impl_(impl) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

private:
    const PhysicsWorldImpl& impl_;
};

// Broadphase pairs are kept for trigger-vs-solid and for anything touching a simulated body.
// Layers are checked where pairs are used, so changing a layer or the matrix needs no pair rebuild.
class PhysicsPairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct TriggerOverlap {
    uint64_t triggerSerial = 0, otherSerial = 0;
    PhysicsBody* trigger = nullptr;
    PhysicsBody* other = nullptr;
    bool operator<(const TriggerOverlap& o) const {
        return triggerSerial != o.triggerSerial ? triggerSerial < o.triggerSerial : otherSerial < o.otherSerial;
    }
    bool operator==(const TriggerOverlap& o) const {
        return triggerSerial == o.triggerSerial && otherSerial == o.otherSerial;
    }
};

struct TriggerEvent {
    Collider* trigger = nullptr;  // nulled if either side leaves the world before it is sent
    Collider* other = nullptr;
    bool enter = true;
};

// One hit found by a capsule sweep.
struct SweepHit {
    float distance = 0.0f;
    Vec3 normal{0.0f};
    Vec3 point{0.0f};
    PhysicsBody* body = nullptr;
};

class PhysicsWorldImpl {
public:
    explicit PhysicsWorldImpl(const PhysicsSettings& settings);
    ~PhysicsWorldImpl();

    bool LayersCollide(int a, int b) const {
        if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
        return (matrix[a] >> b) & 1u;
    }
    // May these two bodies touch at all (matrix, same owner, self)?
    bool MayTouch(const PhysicsBody& a, const PhysicsBody& b) const {
        return &a != &b && a.owner != b.owner && LayersCollide(a.layer, b.layer);
    }

    // Bodies whose bounds meet [mn, mx], appended to out (the grid's, then the crowd's capsules);
    // only the solid ones or only the triggers when asked.
    void QueryBounds(const btVector3& mn, const btVector3& mx, std::vector<PhysicsBody*>& out,
                     BodyGrid::Want want = BodyGrid::Want::All) {
        grid.Query(mn, mx, out, want);
        QueryCrowd(mn, mx, out, want);
    }
    // The same, of the crowd's capsules and what they carry only.
    void QueryCrowd(const btVector3& mn, const btVector3& mx, std::vector<PhysicsBody*>& out,
                    BodyGrid::Want want = BodyGrid::Want::All) {
        if (want != BodyGrid::Want::Triggers) crowd.Query(mn, mx, out);
        if (want != BodyGrid::Want::Solids) crowdTriggers.Query(mn, mx, out);
    }
    // Signed distance between two bodies' shapes (normal from b to a).
    bool Distance(const PhysicsBody& a, const PhysicsBody& b, ContactResult& out) const;

    PhysicsSettings settings;
    std::array<uint32_t, 32> matrix{};

    btDefaultCollisionConfiguration config;
    PhysicsDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    PhysicsPairFilter filter;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    Vec3 gravity{0.0f};

    std::vector<std::unique_ptr<PhysicsBody>> bodies;  // in order of entering the world
    // Bodies of disabled colliders, Bullet parts and all, for when they come back (in no order).
    std::vector<std::unique_ptr<PhysicsBody>> parked;
    BodyGrid grid;                                       // every other body with a collider
    // The capsules and the solid colliders they carry; the triggers they carry (a fighter's join
    // volume, wider than its capsule) apart, so that a move reads only what may block it.
    CrowdGrid crowd, crowdTriggers;
    CrowdGrid& CrowdOf(const PhysicsBody& b) { return b.trigger ? crowdTriggers : crowd; }
    uint64_t nextSerial = 1;
    int simulatedCount = 0;

    std::vector<TriggerOverlap> previous, current;
    std::vector<TriggerOverlap> gridOverlaps, carriedOverlaps, merged;  // scratch of the trigger pass
    std::vector<TriggerOverlap> crossed;  // passed through during the step, outside at both ends
    // The crossings of the pass before: a body that ended that pass still touching a trigger it
    // crossed starts this one touching it, and that is the same crossing, not a second.
    std::vector<TriggerOverlap> crossedBefore;
    std::vector<TriggerEvent> events;
    bool dispatching = false;

    // Scratch, reused so steady-state steps and moves allocate nothing.
    std::vector<PhysicsBody*> candidates;
    std::vector<MoveCandidate> moveCandidates;
    std::vector<PhysicsBody*> queryScratch;
};

// Shared by the files of the world (bodies entering and leaving, the step).
namespace phys {
void AddToBullet(PhysicsWorldImpl& impl, PhysicsBody& b);
void RemoveFromBullet(PhysicsWorldImpl& impl, PhysicsBody& b);
// Drops a body's trigger overlaps, and its pending events while they are being sent.
void ForgetOverlaps(PhysicsWorldImpl& impl, const PhysicsBody* b);
void ReadTransform(const Transform* t, Vec3& p, Quat& q, Vec3& s);
void SetMassProps(PhysicsBody& b, const Rigidbody& rb);
// Drag, gravity and mass of a Rigidbody pushed to its Bullet body.
void ApplyBodySettings(PhysicsBody& b, const Rigidbody& rb, const Vec3& gravity);
}  // namespace phys

}  // namespace engine
