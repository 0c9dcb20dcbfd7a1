#pragma once

#include "engine/core/Math.h"

namespace rookmarch::util {

// The game's one set of small vector helpers. The character layer reaches it as Stridewell::Util,
// the rest of the game through rookmarch::util::Utils; both are this class.
class VectorUtil {
public:
    // A copy of v with one component replaced.
    static engine::Vec3 SetX(engine::Vec3 v, float x) { v.x = x; return v; }
    static engine::Vec3 SetY(engine::Vec3 v, float y) { v.y = y; return v; }
    static engine::Vec3 SetZ(engine::Vec3 v, float z) { v.z = z; return v; }

    // Component-wise products.
    static engine::Vec3 Multiply(const engine::Vec3& v, float x, float y, float z) {
        return {v.x * x, v.y * y, v.z * z};
    }
    static engine::Vec3 Multiply(const engine::Vec3& v, const engine::Vec3& other) { return v * other; }

    // Component-wise clamp.
    static engine::Vec3 Clamp(const engine::Vec3& v, const engine::Vec3& min, const engine::Vec3& max) {
        return {engine::math::Clamp(v.x, min.x, max.x), engine::math::Clamp(v.y, min.y, max.y),
                engine::math::Clamp(v.z, min.z, max.z)};
    }

    // Linear map of [fromMin, fromMax] onto [toMin, toMax], not clamped. An empty source range
    // (say a jump speed of 0) maps to toMin rather than to NaN.
    static float Remap(float f, float fromMin, float fromMax, float toMin, float toMax) {
        if (fromMax == fromMin) return toMin;
        return toMin + (toMax - toMin) * (f - fromMin) / (fromMax - fromMin);
    }
};

}  // namespace rookmarch::util
