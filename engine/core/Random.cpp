/*
 * Draws random numbers from one shared four-word state, g_s. NextU64 advances that state and the
 * other draws are built on it, so results depend on the seed and on the order of calls across the
 * whole process. Nothing locks the state, so calls must not overlap between threads. Until
 * InitState runs, draws start from the fixed words in g_s.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {
// xoshiro256** seeded through splitmix64: small, fast and the same everywhere.
uint64_t g_s[4] = {0x9e3779b97f4a7c15ull, 0xbf58476d1ce4e5b9ull, 0x94d049bb133111ebull, 0x2545f4914f6cdd1dull};

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// [0, 1) with 24 bits, exact in float.
float Unit() { return static_cast<float>(Random::NextU64() >> 40) * (1.0f / 16777216.0f); }
}  // namespace

void Random::InitState(uint64_t seed) {
    uint64_t x = seed;
    for (auto& s : g_s) s = SplitMix(x);
}

uint64_t Random::NextU64() {
    const uint64_t result = Rotl(g_s[1] * 5, 7) * 9;
    const uint64_t t = g_s[1] << 17;
    g_s[2] ^= g_s[0];
    g_s[3] ^= g_s[1];
    g_s[1] ^= g_s[2];
    g_s[0] ^= g_s[3];
    g_s[2] ^= t;
    g_s[3] = Rotl(g_s[3], 45);
    return result;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits because max - min can exceed an int. For Range(0, 10) the limit below is
    // 2^64 - 6, so the six highest draws are retried.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = NextU64(); while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::value() {
    // Inclusive of 1 like the game expects of [min, max].
    const uint64_t r = NextU64() >> 40;  // 24 bits
    return static_cast<float>(r) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

Vec3 Random::insideUnitSphere() {
    for (;;) {
        // Braces evaluate left to right, which fixes the draw that feeds x, y and z on every
        // compiler.
        Vec3 p{Unit() * 2 - 1, Unit() * 2 - 1, Unit() * 2 - 1};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        Vec3 p = insideUnitSphere();
        const float l2 = glm::dot(p, p);
        // Near-zero vectors are redrawn, since scaling them up would magnify their rounding.
        if (l2 > 1e-6f) return p / std::sqrt(l2);
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        Vec2 p{Unit() * 2 - 1, Unit() * 2 - 1};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace engine
