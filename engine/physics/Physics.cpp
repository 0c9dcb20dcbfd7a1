/*
 * Forwards queries, layer settings and transform syncing to the current PhysicsWorld, and keeps no
 * state of its own. Every call fetches the world anew through Get. The layer calls speak of
 * ignoring a pair while the world speaks of colliding, so the value is inverted in both
 * directions.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

bool Physics::Raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      bool hitTriggers) {
    return PhysicsWorld::Get().Raycast(origin, dir, hit, maxDistance, layerMask, hitTriggers);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& dir, RaycastHit& hit, float maxDistance,
                         uint32_t layerMask, bool hitTriggers) {
    return PhysicsWorld::Get().SphereCast(origin, radius, dir, hit, maxDistance, layerMask, hitTriggers);
}

int Physics::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                           bool hitTriggers) {
    return PhysicsWorld::Get().OverlapSphere(center, radius, out, layerMask, hitTriggers);
}

// IgnoreLayerCollision(3, 5, true) becomes SetLayersCollide(3, 5, false).
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get().SetLayersCollide(a, b, !ignore); }

bool Physics::GetIgnoreLayerCollision(int a, int b) { return !PhysicsWorld::Get().LayersCollide(a, b); }

void Physics::ResetLayerCollisions() { PhysicsWorld::Get().ResetLayerMatrix(); }

void Physics::SyncTransforms() { PhysicsWorld::Get().SyncTransforms(); }

}  // namespace engine
