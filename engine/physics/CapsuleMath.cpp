#include "engine/physics/CapsuleMath.h"

#include <cmath>
#include <limits>

namespace engine::capsule {

bool SweepPoint(const Vec3& p, const Vec3& dir, float length, const Vec3& c, float h, float r, float& t,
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
    // The straight part: a circle in the XZ plane.
    const float mx = p.x - c.x, mz = p.z - c.z;
    const float a = dir.x * dir.x + dir.z * dir.z;
    if (a > 1e-12f) {
        const float b = mx * dir.x + mz * dir.z;
        const float cc = mx * mx + mz * mz - r * r;
        const float disc = b * b - a * cc;
        if (disc >= 0.0f) {
            const float t0 = (-b - std::sqrt(disc)) / a;
            if (t0 >= 0.0f && t0 <= length) {
                const float hy = p.y + t0 * dir.y;
                if (std::fabs(hy - c.y) <= h) {
                    best = t0;
                    normal = Vec3{(mx + t0 * dir.x) / r, 0.0f, (mz + t0 * dir.z) / r};
                }
            }
        }
    }
    // The two caps.
    for (int i = 0; i < 2; ++i) {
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

float Distance(const Vec3& ca, float ha, float ra, const Vec3& cb, float hb, float rb, Vec3& normal,
               Vec3& pointOnB) {
    const float aLo = ca.y - ha, aHi = ca.y + ha, bLo = cb.y - hb, bHi = cb.y + hb;
    float ya, yb;
    if (aLo <= bHi && bLo <= aHi) {
        ya = yb = 0.5f * (std::max(aLo, bLo) + std::min(aHi, bHi));
    } else if (aLo > bHi) {
        ya = aLo;
        yb = bHi;
    } else {
        ya = aHi;
        yb = bLo;
    }
    const Vec3 pa{ca.x, ya, ca.z}, pb{cb.x, yb, cb.z};
    const Vec3 d = pa - pb;
    const float len = glm::length(d);
    normal = len > 1e-6f ? d / len : Vec3{1, 0, 0};
    pointOnB = pb + normal * rb;
    return len - ra - rb;
}

}  // namespace engine::capsule
