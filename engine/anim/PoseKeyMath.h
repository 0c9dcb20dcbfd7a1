#pragma once

#include <cmath>

namespace engine::pose_key {

// std::lround, std::ceil and the part after std::floor, without the library calls, for the
// values a pose key is made of; the same results, bit for bit (past 2^23 a float has no fraction,
// and the library answers there, as it does for what is not a number).
inline constexpr float kWhole = 8388608.0f;
inline int Round(float x) {
    if (!(x >= 0.0f && x < kWhole)) return static_cast<int>(std::lround(x));
    const int i = static_cast<int>(x);
    return x - static_cast<float>(i) >= 0.5f ? i + 1 : i;
}
inline int Ceil(float x) {
    if (!(x >= 0.0f && x < kWhole)) return static_cast<int>(std::ceil(x));
    const int i = static_cast<int>(x);
    return static_cast<float>(i) < x ? i + 1 : i;
}
inline float Fraction(float x) {
    if (!(x > -kWhole && x < kWhole)) return x - std::floor(x);
    if (x == 0.0f) return 0.0f;  // -0 too, as -0 - floor(-0) is
    const float i = static_cast<float>(static_cast<int>(x));
    return x - (i > x ? i - 1.0f : i);
}

}  // namespace engine::pose_key
