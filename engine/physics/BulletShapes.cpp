/*
 * Measures the signed distance between two placed convex shapes with Bullet's GJK, which turns to
 * the EPA solver for penetration, and hands the result back in engine types.
 */
#include "engine/physics/PhysicsInternal.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace engine {

bool ConvexDistance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                    ContactResult& out) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(a, b, &simplex, &epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    // Without a result, out keeps its former values.
    if (!result.m_hasResult) return false;
    out.distance = result.m_distance;
    // The normal points from b towards a, and the distance is negative when the shapes overlap.
    out.normal = FromBt(result.m_normalOnBInWorld);
    out.pointOnB = FromBt(result.m_pointInWorld);
    return true;
}

}  // namespace engine
