#pragma once

#include "engine/core/Math.h"

namespace Stridewell {

// Small vector helpers of the character layer.
class Util {
public:
    static engine::Vec3 SetX(engine::Vec3 v, float x) { v.x = x; return v; }
    static engine::Vec3 SetY(engine::Vec3 v, float y) { v.y = y; return v; }
    static engine::Vec3 SetZ(engine::Vec3 v, float z) { v.z = z; return v; }

    static engine::Vec3 Multiply(const engine::Vec3& v, float x, float y, float z) { return {v.x * x, v.y * y, v.z * z}; }
    static engine::Vec3 Multiply(const engine::Vec3& v, const engine::Vec3& other) { return v * other; }

    static engine::Vec3 Clamp(const engine::Vec3& v, const engine::Vec3& min, const engine::Vec3& max) {
        return {engine::math::Clamp(v.x, min.x, max.x), engine::math::Clamp(v.y, min.y, max.y),
                engine::math::Clamp(v.z, min.z, max.z)};
    }

    // Linear map of [fromMin, fromMax] onto [toMin, toMax], not clamped. An empty source range
    // (say a jump speed of 0 in a template) maps to toMin rather than to NaN.
    static float Remap(float f, float fromMin, float fromMax, float toMin, float toMax) {
        if (fromMax == fromMin) return toMin;
        return toMin + (toMax - toMin) * (f - fromMin) / (fromMax - fromMin);
    }
};

}  // namespace Stridewell
