#include "engine/physics/CapsuleMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::capsule {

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

namespace engine::capsule {
namespace {

// A point against a capsule along axis k (0, 1, 2): swap axis k with Y, sweep, swap back.
Vec3 SwapY(const Vec3& v, int k) {
    Vec3 r = v;
    std::swap(r[1], r[k]);
    return r;
}

}  // namespace

float DistanceBox(const Vec3& p, float h, float r, const Vec3& e, Vec3& normal, Vec3& pointOnBox) {
    // The capsule's segment against the box is the point p against the box stretched by h on Y.
    const Vec3 big{e.x, e.y + h, e.z};
    const Vec3 a = glm::abs(p);
    const Vec3 out = glm::max(a - big, Vec3{0.0f});
    const float outside = glm::length(out);
    if (outside > 0.0f) {
        normal = Vec3{p.x < 0 ? -out.x : out.x, p.y < 0 ? -out.y : out.y, p.z < 0 ? -out.z : out.z} / outside;
        const Vec3 onBig = glm::clamp(p, -big, big);
        pointOnBox = glm::clamp(onBig, -e, e);
        return outside - r;
    }
    // Inside: out through the nearest face.
    const Vec3 depth = big - a;
    int k = 0;
    if (depth[1] < depth[k]) k = 1;
    if (depth[2] < depth[k]) k = 2;
    normal = Vec3{0.0f};
    normal[k] = p[k] < 0 ? -1.0f : 1.0f;
    pointOnBox = glm::clamp(p, -e, e);
    pointOnBox[k] = normal[k] * e[k];
    return -depth[k] - r;
}

namespace {

// Whether the path from p along dir for length stays farther from the bounds of the upright capsule
// (c, h, r) than a hit SweepPoint reports can lie: such a hit is a point of the path within r + e of the
// capsule's segment, e below 12u s^2 / r where the path meets the capsule at a tangent (u = 2^-24, s the
// size of the numbers involved) and far smaller elsewhere; the margin is over ten times that.
bool PathMisses(const Vec3& p, const Vec3& dir, float length, const Vec3& c, float h, float r) {
    if (!(r > 0.0f)) return false;
    const float s = 1.0f + std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) + length + h + r;
    const float margin = 1e-4f * s + 2e-5f * s * s / r;
    const Vec3 q = p + dir * length;
    const Vec3 lo = glm::min(p, q), hi = glm::max(p, q);
    const Vec3 reach{r, h + r, r};
    for (int i = 0; i < 3; ++i)
        if (lo[i] > c[i] + reach[i] + margin || hi[i] < c[i] - reach[i] - margin) return true;
    return false;
}

// Early: skip what cannot change the result (the inside test of a point clear of the box, the
// rounded edges the path cannot reach).
template <bool Early>
bool SweepBoxImpl(const Vec3& p, const Vec3& dir, float length, const Vec3& e, float h, float r, float& t,
                  Vec3& normal) {
    // Clear of the grown box along one axis by r or more: DistanceBox's length is at least that
    // axis' gap (sqrt(x * x) == x and sums of squares only grow), so it reports no overlap.
    bool clear = false;
    if constexpr (Early) {
        const Vec3 big{e.x, e.y + h, e.z};
        const Vec3 gap = glm::abs(p) - big;
        clear = r > 1e-10f && (gap.x >= r || gap.y >= r || gap.z >= r);
    }
    Vec3 n, onBox;
    if (!clear && DistanceBox(p, h, r, e, n, onBox) < 0.0f) {
        if (glm::dot(dir, n) >= 0.0f) return false;
        t = 0.0f;
        normal = n;
        return true;
    }
    const Vec3 inner{e.x, e.y + h, e.z};
    const Vec3 outer = inner + Vec3{r};
    // Slabs of the box grown by the radius.
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(dir[i]) < 1e-9f) {
            if (std::fabs(p[i]) > outer[i]) return false;
            continue;
        }
        float t1 = (-outer[i] - p[i]) / dir[i], t2 = (outer[i] - p[i]) / dir[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (tmax < 0.0f || tmin > length || axis < 0) return false;
    if (tmin >= 0.0f) {
        const Vec3 q = p + dir * tmin;
        int outsideAxes = 0;
        for (int i = 0; i < 3; ++i)
            if (i != axis && std::fabs(q[i]) > inner[i]) ++outsideAxes;
        if (outsideAxes == 0) {  // on a face
            t = tmin;
            normal = Vec3{0.0f};
            normal[axis] = q[axis] < 0 ? -1.0f : 1.0f;
            return true;
        }
    }
    // Near an edge or a corner: the rounded edges.
    float best = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        const Vec3 ps = SwapY(p, k), ds = SwapY(dir, k);
        const int i = 0, j = 2;  // across the edge, in swapped space
        const Vec3 innerS = SwapY(inner, k);
        for (int s1 = -1; s1 <= 1; s1 += 2)
            for (int s2 = -1; s2 <= 1; s2 += 2) {
                Vec3 c{0.0f};
                c[i] = s1 * innerS[i];
                c[j] = s2 * innerS[j];
                float te;
                Vec3 ne;
                const float reach = std::min(length, best);
                bool hit;
                if constexpr (Early)
                    hit = !PathMisses(ps, ds, reach, c, innerS[1], r) && SweepPoint(ps, ds, reach, c, innerS[1], r, te, ne);
                else
                    hit = SweepPointFull(ps, ds, reach, c, innerS[1], r, te, ne);
                if (hit && te < best) {
                    best = te;
                    normal = SwapY(ne, k);
                }
            }
    }
    if (best > length) return false;
    t = best;
    return true;
}

}  // namespace

bool SweepBox(const Vec3& p, const Vec3& dir, float length, const Vec3& e, float h, float r, float& t,
              Vec3& normal) {
    return SweepBoxImpl<true>(p, dir, length, e, h, r, t, normal);
}

bool SweepBoxFull(const Vec3& p, const Vec3& dir, float length, const Vec3& e, float h, float r, float& t,
                  Vec3& normal) {
    return SweepBoxImpl<false>(p, dir, length, e, h, r, t, normal);
}

}  // namespace engine::capsule
