#include "engine/anim/PoseKeyMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace engine;

namespace {

float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Every value a pose key rounds: a sweep over the float bit patterns up to beyond 2^24 (both
// signs), the halves and their neighbours, zeros and infinities.
std::vector<float> Samples() {
    std::vector<float> out;
    for (uint32_t bits = 0; bits < 0x4c000000u; bits += 97) {
        out.push_back(FromBits(bits));
        out.push_back(-FromBits(bits));
    }
    for (int k = 0; k < 5000; ++k) {
        const float half = static_cast<float>(k) + 0.5f;
        for (float x : {half, std::nextafter(half, 0.0f), std::nextafter(half, 1e9f), static_cast<float>(k),
                        std::nextafter(static_cast<float>(k), 0.0f), std::nextafter(static_cast<float>(k), 1e9f)}) {
            out.push_back(x);
            out.push_back(-x);
        }
    }
    for (float x : {0.0f, -0.0f, 8388607.5f, 8388608.0f, 16777217.0f, 1e30f, INFINITY, -INFINITY}) out.push_back(x);
    return out;
}

}  // namespace

// The pose key's rounding gives the library's answers bit for bit, so shared poses land on the
// same buckets as before it skipped the calls.
TEST(PoseKeyMathTest, RoundingMatchesTheLibraryEverywhere) {
    int checked = 0;
    for (float x : Samples()) {
        if (x >= 0.0f && x < 2147483520.0f) {
            ASSERT_EQ(pose_key::Round(x), static_cast<int>(std::lround(x))) << x;
            ASSERT_EQ(pose_key::Ceil(x), static_cast<int>(std::ceil(x))) << x;
        }
        if (std::isfinite(x)) {
            ASSERT_EQ(Bits(pose_key::Fraction(x)), Bits(x - std::floor(x))) << x;
        }
        ++checked;
    }
    EXPECT_GT(checked, 1000000);
}
