// The trigger pass's overlap test gives capsule::Distance's answer over a seeded table of pairs:
// grazing within a few units of rounding of the summed radii, heights just meeting or just apart,
// far from the origin, spheres, and values that are not finite.
#include "engine/physics/CapsuleOverlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace engine;

namespace {

bool Reference(const Vec3& ca, float ha, float ra, const Vec3& cb, float hb, float rb) {
    Vec3 n, on;
    return capsule::Distance(ca, ha, ra, cb, hb, rb, n, on) < 0.0f;
}

TEST(CapsuleOverlapTest, GivesDistancesAnswerOnGrazesAndFarOff) {
    std::mt19937 rng(20270102);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    int graze = 0, inside = 0, outside = 0;
    for (int i = 0; i < 400000; ++i) {
        const float ra = pick(4) == 0 ? uniform(0.001f, 0.05f) : uniform(0.05f, 2.0f);
        const float rb = uniform(0.05f, 2.0f);
        const float ha = pick(3) == 0 ? 0.0f : uniform(0.0f, 1.5f);  // a third are spheres
        const float hb = pick(3) == 0 ? 0.0f : uniform(0.0f, 1.5f);
        const float far = pick(4) == 0 ? 1.0e5f : 50.0f;
        const Vec3 cb{uniform(-far, far), uniform(-5.0f, 5.0f), uniform(-far, far)};
        // Horizontal gap: mostly a few units of rounding either side of touching, else anywhere.
        const float angle = uniform(0.0f, 6.2831853f);
        float gap = (ra + rb) * (pick(2) ? 1.0f + float(pick(41) - 20) * 1.2e-7f : uniform(0.0f, 2.0f));
        if (pick(8) == 0) gap = (ra + rb) * (1.0f + uniform(-2e-3f, 2e-3f));  // the band's own edges
        // Height: overlapping, just meeting (end to end), or one above the other, caps near or apart.
        float dy = uniform(-1.0f, 1.0f) * (ha + hb);
        if (const int how = pick(4); how == 0)
            dy = (ha + hb) * (pick(2) ? 1.0f : -1.0f) + float(pick(5) - 2) * 1e-6f;
        else if (how == 1)
            dy = (ha + hb + uniform(0.0f, 1.5f) * (ra + rb)) * (pick(2) ? 1.0f : -1.0f);
        const Vec3 ca{cb.x + gap * std::cos(angle), cb.y + dy, cb.z + gap * std::sin(angle)};
        const bool want = Reference(ca, ha, ra, cb, hb, rb);
        ASSERT_EQ(capsule::Overlap(ca, ha, ra, cb, hb, rb), want)
            << "case " << i << ": a (" << ca.x << ", " << ca.y << ", " << ca.z << ") h " << ha << " r " << ra
            << ", b (" << cb.x << ", " << cb.y << ", " << cb.z << ") h " << hb << " r " << rb;
        const float d = Vec3{ca.x - cb.x, 0.0f, ca.z - cb.z} == Vec3{0.0f} ? 0.0f : std::hypot(ca.x - cb.x, ca.z - cb.z);
        if (std::fabs(d - (ra + rb)) < 1e-5f * (ra + rb)) ++graze;
        (want ? inside : outside) += 1;
    }
    // The table holds what it means to: many grazes, both answers.
    EXPECT_GT(graze, 50000);
    EXPECT_GT(inside, 50000);
    EXPECT_GT(outside, 50000);
}

TEST(CapsuleOverlapTest, ValuesThatAreNotFiniteGetDistancesAnswer) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3 centres[] = {{0, 0, 0}, {0.5f, 0, 0}, {inf, 0, 0}, {nan, 0, 0}, {0, nan, 0}, {3e19f, 0, 3e19f}, {0, 0, -inf}};
    const float sizes[] = {0.0f, 0.5f, inf, nan};
    for (const Vec3& ca : centres)
        for (float h : sizes)
            for (float r : sizes)
                EXPECT_EQ(capsule::Overlap(ca, h, r, Vec3{0.0f}, 0.5f, 0.5f), Reference(ca, h, r, Vec3{0.0f}, 0.5f, 0.5f))
                    << ca.x << " " << ca.y << " h " << h << " r " << r;
}

}  // namespace
