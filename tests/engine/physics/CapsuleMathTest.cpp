// The sweeps' early-outs skip only work that cannot change the answer: over dense seeded tables of
// cases (near misses, grazes, starts inside, vertical and axis-aligned moves, far from the origin)
// the fast sweeps give the reference's answer bit for bit.
#include "engine/physics/CapsuleMath.h"

#include <gtest/gtest.h>

#include <random>

using namespace engine;

namespace {

struct Answer {
    bool hit = false;
    float t = -1.0f;
    Vec3 normal{-2.0f};
};

// Equal hit flags and, on a hit, the same bits of distance and normal.
::testing::AssertionResult Same(const Answer& fast, const Answer& full) {
    if (fast.hit != full.hit) return ::testing::AssertionFailure() << "hit " << fast.hit << " vs " << full.hit;
    if (fast.hit && !(math::SameBits(fast.t, full.t) && math::SameBits(fast.normal, full.normal)))
        return ::testing::AssertionFailure() << "t " << fast.t << " vs " << full.t;
    return ::testing::AssertionSuccess();
}

class Cases {
public:
    explicit Cases(uint32_t seed) : rng_(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // Mostly the moves a crowd makes: straight up or down (both signs of zero across), flat, axis
    // aligned; the rest anywhere.
    Vec3 Direction() {
        switch (Pick(6)) {
        case 0: return math::kUp;
        case 1: return -math::kUp;
        case 2: return Vec3{0.0f, Pick(2) ? 1.0f : -1.0f, 0.0f};
        case 3: {
            const float a = Uniform(0.0f, 6.2831853f);
            return Vec3{std::cos(a), 0.0f, std::sin(a)};
        }
        case 4: {
            Vec3 d{0.0f};
            d[Pick(3)] = Pick(2) ? 1.0f : -1.0f;
            return d;
        }
        default: return math::SafeNormalize(Vec3{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)});
        }
    }

private:
    std::mt19937 rng_;
};

TEST(CapsuleMathTest, SweepPointEarlyOutGivesTheFullAnswer) {
    Cases g(20270102);
    int vertical = 0, skipped = 0;
    for (int i = 0; i < 400000; ++i) {
        const float far = i % 4 == 0 ? g.Uniform(-2000.0f, 2000.0f) : 0.0f;  // world coordinates far out
        const Vec3 c{far + g.Uniform(-3, 3), g.Uniform(-1, 3), far * 0.5f + g.Uniform(-3, 3)};
        const float h = g.Pick(4) == 0 ? 0.0f : g.Uniform(0.0f, 1.5f), r = g.Uniform(0.05f, 1.2f);
        // Off the axis by about r: the grazes that rounding decides.
        const float ring = r * (1.0f + g.Uniform(-1e-5f, 1e-5f) * float(1 << g.Pick(14)));
        const float a = g.Uniform(0.0f, 6.2831853f);
        const Vec3 p = g.Pick(3) == 0 ? Vec3{c.x + ring * std::cos(a), c.y + g.Uniform(-4, 4), c.z + ring * std::sin(a)}
                                      : c + Vec3{g.Uniform(-2.5f, 2.5f), g.Uniform(-4, 4), g.Uniform(-2.5f, 2.5f)};
        const Vec3 dir = g.Direction();
        const float length = g.Uniform(0.0f, 5.0f);
        Answer fast, full;
        fast.hit = capsule::SweepPoint(p, dir, length, c, h, r, fast.t, fast.normal);
        full.hit = capsule::SweepPointFull(p, dir, length, c, h, r, full.t, full.normal);
        ASSERT_TRUE(Same(fast, full)) << "case " << i;
        if (dir.x == 0.0f && dir.z == 0.0f) {
            ++vertical;
            skipped += capsule::VerticalMiss(p, dir, c, h, r);
        }
    }
    // The table reaches the early-out often, and its grazes too.
    EXPECT_GT(vertical, 100000);
    EXPECT_GT(skipped, vertical / 4);
}

// A push-out skips the distance of capsules apart across: the distance would have said apart.
TEST(CapsuleMathTest, CapsulesApartAcrossAreNeverFoundOverlapping) {
    Cases g(11);
    int apart = 0;
    for (int i = 0; i < 400000; ++i) {
        const float far = i % 4 == 0 ? g.Uniform(-2000.0f, 2000.0f) : 0.0f;
        const Vec3 a{far + g.Uniform(-3, 3), g.Uniform(-1, 3), g.Uniform(-3, 3)};
        const float ra = g.Uniform(0.0f, 1.2f), rb = g.Uniform(0.0f, 1.2f);
        const float ha = g.Uniform(0.0f, 1.0f), hb = g.Uniform(0.0f, 1.0f);
        const float across = (ra + rb) * (1.0f + g.Uniform(-1e-4f, 1e-4f) * float(1 << g.Pick(14)));
        const float turn = g.Uniform(0.0f, 6.2831853f);
        const Vec3 b = a + Vec3{across * std::cos(turn), g.Uniform(-3, 3), across * std::sin(turn)};
        if (!capsule::ApartAcross(a, b, ra + rb)) continue;
        ++apart;
        Vec3 n, onB;
        ASSERT_GE(capsule::Distance(a, ha, ra, b, hb, rb, n, onB), 0.0f) << "case " << i;
    }
    EXPECT_GT(apart, 100000);
}

TEST(CapsuleMathTest, SweepBoxEarlyOutsGiveTheFullAnswer) {
    Cases g(7);
    for (int i = 0; i < 400000; ++i) {
        const Vec3 e{g.Uniform(0.05f, 5.0f), g.Uniform(0.05f, 1.0f), g.Uniform(0.05f, 5.0f)};
        const float h = g.Pick(4) == 0 ? 0.0f : g.Uniform(0.0f, 1.0f), r = g.Uniform(0.05f, 1.0f);
        const Vec3 outer = Vec3{e.x, e.y + h, e.z} + Vec3{r};
        // Near the grown box's faces, edges and corners, inside it now and then.
        Vec3 p;
        for (int k = 0; k < 3; ++k) {
            const float side = g.Pick(2) ? 1.0f : -1.0f;
            switch (g.Pick(3)) {
            case 0: p[k] = side * outer[k] * (1.0f + g.Uniform(-1e-4f, 1e-4f) * float(1 << g.Pick(12))); break;
            case 1: p[k] = g.Uniform(-outer[k], outer[k]); break;
            default: p[k] = g.Uniform(-3.0f, 3.0f) * outer[k]; break;
            }
        }
        Vec3 dir = g.Direction();
        if (g.Pick(3) == 0) dir = math::SafeNormalize(-p + Vec3{g.Uniform(-1, 1), g.Uniform(-1, 1), g.Uniform(-1, 1)} * outer);
        const float length = g.Uniform(0.0f, 2.0f) * glm::length(outer);
        Answer fast, full;
        fast.hit = capsule::SweepBox(p, dir, length, e, h, r, fast.t, fast.normal);
        full.hit = capsule::SweepBoxFull(p, dir, length, e, h, r, full.t, full.normal);
        ASSERT_TRUE(Same(fast, full)) << "case " << i << " p " << p.x << "," << p.y << "," << p.z;
    }
}

}  // namespace
