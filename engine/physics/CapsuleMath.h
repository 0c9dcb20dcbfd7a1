#pragma once

// Closed-form tests for spheres and upright capsules (the hot path of a crowd of capsules).
// An upright capsule is a vertical segment centre +- halfSegment on Y, swollen by radius.

#include "engine/core/Math.h"

namespace engine::capsule {

// A point moving from p along unit dir for up to length against an upright capsule.
// On a hit, t is the distance travelled and normal the surface normal there (pointing back at the mover).
// A point that starts inside only hits if it moves deeper (t = 0, normal out of the capsule).
bool SweepPoint(const Vec3& p, const Vec3& dir, float length, const Vec3& center, float halfSegment, float radius,
                float& t, Vec3& normal);

// Signed distance between two upright capsules (a sphere has halfSegment 0), with the normal from b to a
// and the closest point on b's surface.
float Distance(const Vec3& ca, float ha, float ra, const Vec3& cb, float hb, float rb, Vec3& normal, Vec3& pointOnB);

}  // namespace engine::capsule

namespace engine::capsule {

// The same tests against a box that is only turned about Y, in the box's own frame: halfExtents of the box,
// the capsule's centre p and motion dir in box space. The capsule is swept as a point against the box grown
// by the capsule (halfSegment on Y, radius all round).
bool SweepBox(const Vec3& p, const Vec3& dir, float length, const Vec3& halfExtents, float halfSegment, float radius,
              float& t, Vec3& normal);
float DistanceBox(const Vec3& p, float halfSegment, float radius, const Vec3& halfExtents, Vec3& normal,
                  Vec3& pointOnBox);

}  // namespace engine::capsule
