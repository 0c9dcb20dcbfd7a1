// Ray, sphere-cast and overlap queries.

#include "engine/physics/CapsuleMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace phys;

namespace {

// Bit n of the mask admits layer n: mask 5 admits layers 0 and 2. The range test comes before the
// shift, which is undefined for 32 or more. Bodies without a collider are refused, so the callers
// may use b->collider freely.
bool QueryAccepts(const PhysicsBody* b, uint32_t mask, bool triggers) {
    return b && b->collider && b->layer >= 0 && b->layer < 32 && ((mask >> b->layer) & 1u) && (triggers || !b->trigger);
}

struct RayFilter final : btCollisionWorld::ClosestRayResultCallback {
    RayFilter(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
    // Bodies enter Bullet with one shared group and a full mask, so layers are filtered here. A
    // refused body is never tested and cannot hide an accepted one behind it.
    bool needsCollision(btBroadphaseProxy* p) const override { return QueryAccepts(BodyOf(p), mask, triggers); }
    uint32_t mask;
    bool triggers;
};

struct SweepFilter final : btCollisionWorld::ClosestConvexResultCallback {
    SweepFilter(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestConvexResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return QueryAccepts(BodyOf(p), mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // Returning the current closest fraction unchanged lets the sweep go on to find hits
        // further along.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;  // already touching at the origin
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    uint32_t mask;
    bool triggers;
};

// Normalises dir and may shorten maxDistance in place; callers must scale the hit fraction by that
// updated value. NaN needs its own test because it passes every comparison with <= 0.
bool CastInput(const Vec3& origin, const Vec3& dir, float& maxDistance, Vec3& unit) {
    if (!math::IsFinite(origin) || !math::IsFinite(dir) || std::isnan(maxDistance) || maxDistance <= 0) return false;
    const float len = glm::length(dir);
    if (!(len > 1e-12f)) return false;
    unit = dir / len;
    // An infinite length would turn zero components of the direction into NaN. A dir of (0, 0, 4)
    // with no limit becomes unit (0, 0, 1) and ends 100000 units away.
    if (!std::isfinite(maxDistance)) maxDistance = 1e5f;
    return true;
}

void FillHit(RaycastHit& hit, const PhysicsBody* b, const btVector3& point, const btVector3& normal, float distance) {
    hit.collider = b->collider;
    hit.point = FromBt(point);
    hit.normal = math::SafeNormalize(FromBt(normal));
    hit.distance = distance;
    hit.transform = b->collider->transform();
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool hitTriggers) {
    Vec3 unit;
    if (!CastInput(origin, dir, maxDistance, unit)) return false;
    const btVector3 from = ToBt(origin), to = ToBt(origin + unit * maxDistance);
    RayFilter cb(from, to, layerMask, hitTriggers);
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    // The ray runs along a unit vector, so the fraction scales straight to distance: 0.25 of a 20
    // unit ray is 5. On a miss, hit is left untouched.
    FillHit(hit, BodyOf(cb.m_collisionObject), cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * maxDistance);
    return true;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& dir, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, bool hitTriggers) {
    Vec3 unit;
    if (!CastInput(origin, dir, maxDistance, unit) || !(radius > 0) || !std::isfinite(radius)) return false;
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + unit * maxDistance));
    SweepFilter cb(from.getOrigin(), to.getOrigin(), layerMask, hitTriggers);
    impl_->world->convexSweepTest(&sphere, from, to, cb, 0.0f);
    if (!cb.hasHit()) return false;
    // The distance is how far the sphere's centre travels, not how far the hit point is: radius
    // 0.5 moving straight at a wall 5 away reports about 4.5.
    FillHit(hit, BodyOf(cb.m_hitCollisionObject), cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * maxDistance);
    return true;
}

// Gathers candidates by bounds, then keeps those whose exact distance shows contact.
int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                                bool hitTriggers) {
    out.clear();
    if (!math::IsFinite(center) || !(radius > 0) || !std::isfinite(radius)) return 0;
    PhysicsWorldImpl& impl = *impl_;
    // The scratch list belongs to the world and is reused by each call, which saves an allocation
    // but means two overlap queries cannot run at once.
    std::vector<PhysicsBody*>& found = impl.queryScratch;
    found.clear();
    const btVector3 c = ToBt(center), r(radius, radius, radius);
    // The box around the sphere also reaches bodies near its corners that the sphere misses, hence
    // the distance tests below.
    impl.QueryBounds(c - r, c + r, found);
    btSphereShape sphere(radius);
    const btTransform at(btQuaternion::getIdentity(), c);
    size_t kept = 0;
    for (PhysicsBody* b : found) {
        if (!QueryAccepts(b, layerMask, hitTriggers)) continue;
        float distance;
        if (b->Upright()) {
            Vec3 n, p;
            // The query sphere is passed as a capsule with a zero half segment.
            distance = capsule::Distance(center, 0.0f, radius, b->Position(), b->shapeDesc.halfSegment,
                                         b->shapeDesc.radius, n, p);
        } else {
            ContactResult res;
            if (!ConvexDistance(&sphere, at, static_cast<const btConvexShape*>(b->object->getCollisionShape()),
                                b->object->getWorldTransform(), res))
                continue;
            distance = res.distance;
        }
        // Touching counts as overlap. Kept bodies move to the front of the same list: if the
        // second of three is refused, the third takes its slot and the list shrinks to two. The
        // write index never passes the read position.
        if (distance <= 0.0f) found[kept++] = b;
    }
    found.resize(kept);
    // Serials are unique and grow as bodies enter, so the result does not depend on the order in
    // which candidates were found.
    std::sort(found.begin(), found.end(), [](const PhysicsBody* a, const PhysicsBody* b) { return a->serial < b->serial; });
    for (PhysicsBody* b : found) out.push_back(b->collider);
    return static_cast<int>(out.size());
}

}  // namespace engine
