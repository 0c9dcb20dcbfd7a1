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

// Answers ray casts, sphere casts and sphere overlaps against the bodies of the physics world. A
// cast makes two passes over one closest-hit callback: first Bullet's tree with crowd-bound bodies
// filtered out, then the crowd grids' candidates one at a time, so the nearer hit of the two
// passes wins. An overlap gathers candidates by bounds instead and measures the distance to each.
// Both the crowd pass and the overlap work in impl.queryScratch, so one query must not start while
// another is still reading its candidates.
bool QueryAccepts(const PhysicsBody* b, uint32_t mask, bool triggers) {
    // The range check comes before the shift, since shifting a 32-bit mask by a negative amount or
    // by 32 and more is undefined. With mask 0x8, layer 3 passes (0x8 >> 3 is 1) and layer 2 does
    // not. A body without a collider is refused because hits are reported as colliders.
    return b && b->collider && b->layer >= 0 && b->layer < 32 && ((mask >> b->layer) & 1u) && (triggers || !b->trigger);
}

// Bullet's tree holds crowd bodies only now and then (as guests of a simulation); casts meet them
// through the crowd grids, so the tree walk leaves them out.
bool TreeAccepts(const PhysicsBody* b, uint32_t mask, bool triggers) {
    return QueryAccepts(b, mask, triggers) && !b->crowdBound;
}

// Calls test on each crowd body a cast may meet: those whose bounds meet the swept bounds [mn, mx]
// (a hair wider, as a hit lies on a shape's surface) and that the cast accepts. The same pair test
// as the tree walk's, so a crowd body is hit exactly where it was when it lived in the tree.
template <typename Fn>
void CastAtCrowd(PhysicsWorldImpl& impl, const btVector3& mn, const btVector3& mx, uint32_t mask, bool triggers,
                 Fn&& test) {
    std::vector<PhysicsBody*>& found = impl.queryScratch;
    found.clear();
    const btVector3 pad(0.01f, 0.01f, 0.01f);
    // Unwanted triggers are dropped by the grid already; the layer mask is applied in the loop
    // below.
    impl.QueryCrowd(mn - pad, mx + pad, found, triggers ? BodyGrid::Want::All : BodyGrid::Want::Solids);
    for (PhysicsBody* b : found)
        if (QueryAccepts(b, mask, triggers)) test(*b);
}

struct RayFilter final : btCollisionWorld::ClosestRayResultCallback {
    RayFilter(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return TreeAccepts(BodyOf(p), mask, triggers); }
    uint32_t mask;
    bool triggers;
};

struct SweepFilter final : btCollisionWorld::ClosestConvexResultCallback {
    SweepFilter(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestConvexResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return TreeAccepts(BodyOf(p), mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // Returning the current closest fraction leaves the best hit unchanged, so the sweep goes
        // on to bodies farther along.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;  // already touching at the origin
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    uint32_t mask;
    bool triggers;
};

// Checks a cast's input and prepares it: unit gets the normalised direction, and maxDistance is
// changed in place when it is infinite. A dir of (0, 0, 2) gives unit (0, 0, 1), so distances stay
// in world units whatever the length of dir.
bool CastInput(const Vec3& origin, const Vec3& dir, float& maxDistance, Vec3& unit) {
    if (!math::IsFinite(origin) || !math::IsFinite(dir) || std::isnan(maxDistance) || maxDistance <= 0) return false;
    const float len = glm::length(dir);
    if (!(len > 1e-12f)) return false;
    unit = dir / len;
    // An infinite length times a zero component of unit would be NaN, so the end point needs a
    // finite one.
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
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    // The ray may run towards lower coordinates, so the box takes the min and max per axis: from x
    // = 5 to x = 2 it spans 2 to 5.
    btVector3 mn = from, mx = from;
    mn.setMin(to);
    mx.setMax(to);
    // cb still holds the tree's closest fraction: after a tree hit at 0.4, a crowd hit at 0.6 is
    // ignored and one at 0.3 replaces it. rayTestSingle does not ask needsCollision, so the
    // filter's refusal of crowd bodies does not apply here.
    CastAtCrowd(*impl_, mn, mx, layerMask, hitTriggers, [&](PhysicsBody& b) {
        btCollisionWorld::rayTestSingle(fromT, toT, b.object.get(), b.object->getCollisionShape(),
                                        b.object->getWorldTransform(), cb);
    });
    if (!cb.hasHit()) return false;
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
    btVector3 mn = from.getOrigin(), mx = from.getOrigin();
    mn.setMin(to.getOrigin());
    mx.setMax(to.getOrigin());
    const btVector3 r(radius, radius, radius);
    CastAtCrowd(*impl_, mn - r, mx + r, layerMask, hitTriggers, [&](PhysicsBody& b) {
        btCollisionWorld::objectQuerySingle(&sphere, from, to, b.object.get(), b.object->getCollisionShape(),
                                            b.object->getWorldTransform(), cb, 0.0f);
    });
    if (!cb.hasHit()) return false;
    FillHit(hit, BodyOf(cb.m_hitCollisionObject), cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * maxDistance);
    return true;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                                bool hitTriggers) {
    out.clear();
    if (!math::IsFinite(center) || !(radius > 0) || !std::isfinite(radius)) return 0;
    PhysicsWorldImpl& impl = *impl_;
    std::vector<PhysicsBody*>& found = impl.queryScratch;
    found.clear();
    const btVector3 c = ToBt(center), r(radius, radius, radius);
    impl.QueryBounds(c - r, c + r, found);
    btSphereShape sphere(radius);
    const btTransform at(btQuaternion::getIdentity(), c);
    size_t kept = 0;
    for (PhysicsBody* b : found) {
        if (!QueryAccepts(b, layerMask, hitTriggers)) continue;
        float distance;
        if (b->Upright()) {
            Vec3 n, p;
            distance = capsule::Distance(center, 0.0f, radius, b->Position(), b->shapeDesc.halfSegment,
                                         b->shapeDesc.radius, n, p);
        } else {
            ContactResult res;
            if (!ConvexDistance(&sphere, at, static_cast<const btConvexShape*>(b->object->getCollisionShape()),
                                b->object->getWorldTransform(), res))
                continue;
            distance = res.distance;
        }
        if (distance <= 0.0f) found[kept++] = b;
    }
    found.resize(kept);
    std::sort(found.begin(), found.end(), [](const PhysicsBody* a, const PhysicsBody* b) { return a->serial < b->serial; });
    for (PhysicsBody* b : found) out.push_back(b->collider);
    return static_cast<int>(out.size());
}

}  // namespace engine
