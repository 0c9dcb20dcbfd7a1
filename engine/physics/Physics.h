#pragma once

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class Collider;

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Scene queries and global settings over the installed PhysicsWorld (installed on first use).
// Queries see colliders in the world as of their last sync: capsules as of their last Move, other
// colliders as of the last physics step (call SyncTransforms to see transforms moved since).
class Physics {
public:
    static inline Vec3 gravity{0.0f, -9.81f, 0.0f};

    // Nearest hit along a ray. dir need not be normalised (a zero dir finds nothing).
    static bool Raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = kAllLayers, bool hitTriggers = false);
    // Nearest hit of a sphere swept along dir. Colliders the sphere already overlaps at the origin are skipped.
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& dir, RaycastHit& hit,
                           float maxDistance = std::numeric_limits<float>::infinity(),
                           uint32_t layerMask = kAllLayers, bool hitTriggers = false);
    // Colliders touching the sphere, in creation order, appended to out (cleared first). Returns the count.
    static int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                             uint32_t layerMask = kAllLayers, bool hitTriggers = true);

    // The collision matrix, symmetric. Layers that ignore each other never collide, block, or trigger.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    // Back to the default matrix: everything collides, except "IgnoreCollision" only with "Ground".
    static void ResetLayerCollisions();

    // Pushes every transform change to the world now.
    static void SyncTransforms();
};

}  // namespace engine
