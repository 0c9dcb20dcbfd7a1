#pragma once

// Closed-form tests for spheres and upright capsules (the hot path of a crowd of capsules).
// An upright capsule is a vertical segment centre +- halfSegment on Y, swollen by radius.

#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::capsule {

// SweepPoint without its early-out: the reference the early-out is tested against.
inline bool SweepPointFull(const Vec3& p, const Vec3& dir, float length, const Vec3& c, float h, float r, float& t,
                           Vec3& normal) {
    const float y = math::Clamp(p.y, c.y - h, c.y + h);
    const Vec3 d{p.x - c.x, p.y - y, p.z - c.z};
    const float dist2 = glm::dot(d, d);
    if (dist2 < r * r) {
        // Already inside: only a move deeper counts, so a mover can always back out.
        const float len = std::sqrt(dist2);
        Vec3 n = len > 1e-6f ? d / len : Vec3{0, 1, 0};
        if (glm::dot(dir, n) >= 0.0f) return false;
        t = 0.0f;
        normal = n;
        return true;
    }
    float best = std::numeric_limits<float>::infinity();
    // The straight part: a circle in the XZ plane. Its entry comes first, as every cap lies inside the
    // infinite cylinder; when it is off the straight part, only the cap on that side can be met.
    const float mx = p.x - c.x, mz = p.z - c.z;
    const float a = dir.x * dir.x + dir.z * dir.z;
    int firstCap = 0, lastCap = 1;
    if (a > 1e-12f) {
        const float b = mx * dir.x + mz * dir.z;
        const float cc = mx * mx + mz * mz - r * r;
        const float disc = b * b - a * cc;
        if (disc < 0.0f) return false;  // never within reach of the axis
        const float t0 = (-b - std::sqrt(disc)) / a;
        if (t0 > length) return false;
        const float hy = p.y + std::max(t0, 0.0f) * dir.y;
        if (t0 >= 0.0f && std::fabs(hy - c.y) <= h) {
            t = t0;
            normal = Vec3{(mx + t0 * dir.x) / r, 0.0f, (mz + t0 * dir.z) / r};
            return true;
        }
        firstCap = lastCap = hy > c.y ? 1 : 0;
    }
    // The caps.
    for (int i = firstCap; i <= lastCap; ++i) {
        const Vec3 s{c.x, i == 0 ? c.y - h : c.y + h, c.z};
        const Vec3 oc = p - s;
        const float b = glm::dot(oc, dir);
        const float cc = glm::dot(oc, oc) - r * r;
        const float disc = b * b - cc;
        if (disc < 0.0f) continue;
        const float t0 = -b - std::sqrt(disc);
        if (t0 >= 0.0f && t0 <= length && t0 < best) {
            best = t0;
            normal = (p + dir * t0 - s) / r;
        }
        if (h <= 0.0f) break;  // a sphere: both caps are the same
    }
    if (best > length) return false;
    t = best;
    return true;
}

// Whether a move straight up or down from p surely misses the upright capsule: p is off its axis by more
// than r, beyond what rounding can cover. Such a sweep tests only the two caps, whose computed
// discriminant is oy^2 - (dx^2 + oy^2 + dz^2 - r^2), oy the height over a cap; its rounding error stays
// below 4u (dx^2 + dz^2 + oy^2 + r^2) (u = 2^-24), and 1e-5 is 40 times that. Sums of squares are
// monotone under rounding, so p is not inside either.
inline bool VerticalMiss(const Vec3& p, const Vec3& dir, const Vec3& c, float h, float r) {
    if (dir.x != 0.0f || dir.z != 0.0f) return false;
    const float dx = p.x - c.x, dz = p.z - c.z;
    const float across = dx * dx + dz * dz, reach = r * r;
    const float oy = std::fabs(p.y) + std::fabs(c.y) + std::fabs(h);  // bounds each cap's height
    return std::fabs(dir.y) <= 1.0f && across > reach + 1e-5f * (across + reach + oy * oy);
}

// A point moving from p along unit dir for up to length against an upright capsule.
// On a hit, t is the distance travelled and normal the surface normal there (pointing back at the mover).
// A point that starts inside only hits if it moves deeper (t = 0, normal out of the capsule).
// Inline: a capsule's move runs it against each neighbour several times.
inline bool SweepPoint(const Vec3& p, const Vec3& dir, float length, const Vec3& c, float h, float r, float& t,
                       Vec3& normal) {
    if (VerticalMiss(p, dir, c, h, r)) return false;
    return SweepPointFull(p, dir, length, c, h, r, t, normal);
}

// Signed distance between two upright capsules (a sphere has halfSegment 0), with the normal from b to a
// and the closest point on b's surface.
float Distance(const Vec3& ca, float ha, float ra, const Vec3& cb, float hb, float rb, Vec3& normal, Vec3& pointOnB);

// Whether upright capsules centred at a and b, their radii summing to reach, are farther apart across X
// and Z than reach by 1e-4 of it: Distance's length is then at least that gap (sums of squares only grow
// under rounding, and sqrt keeps order), so it reports them apart.
inline bool ApartAcross(const Vec3& a, const Vec3& b, float reach) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz > reach * reach * 1.0001f;
}

}  // namespace engine::capsule

namespace engine::capsule {

// The same tests against a box that is only turned about Y, in the box's own frame: halfExtents of the box,
// the capsule's centre p and motion dir in box space. The capsule is swept as a point against the box grown
// by the capsule (halfSegment on Y, radius all round).
bool SweepBox(const Vec3& p, const Vec3& dir, float length, const Vec3& halfExtents, float halfSegment, float radius,
              float& t, Vec3& normal);
// SweepBox without its early-outs: the reference they are tested against.
bool SweepBoxFull(const Vec3& p, const Vec3& dir, float length, const Vec3& halfExtents, float halfSegment,
                  float radius, float& t, Vec3& normal);
float DistanceBox(const Vec3& p, float halfSegment, float radius, const Vec3& halfExtents, Vec3& normal,
                  Vec3& pointOnBox);

}  // namespace engine::capsule
