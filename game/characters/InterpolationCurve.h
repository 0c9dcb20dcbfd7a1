#pragma once

#include "engine/core/Math.h"
#include "game/characters/AnimationCurve.h"

#include <string>

namespace Stridewell {

// A configuration asset holding one easing curve, e.g. assets/curves/pop.json:
//   {"Curve": {"keys": [{"time": 0, "value": 0, "outTangent": 2}, {"time": 1, "value": 1}]}}
// Fields that hold one name it by path ("curves/pop.json").
class InterpolationCurve {
public:
    AnimationCurve Curve;

    float Evaluate(float time) const { return Curve.Evaluate(time); }

    float Interpolate(float from, float to, float time) const { return from + (to - from) * Evaluate(time); }
    engine::Vec2 Interpolate(const engine::Vec2& from, const engine::Vec2& to, float time) const {
        return from + (to - from) * Evaluate(time);
    }
    engine::Vec3 Interpolate(const engine::Vec3& from, const engine::Vec3& to, float time) const {
        return from + (to - from) * Evaluate(time);
    }
    engine::Color Interpolate(const engine::Color& from, const engine::Color& to, float time) const {
        const float k = Evaluate(time);
        return {from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k, from.b + (to.b - from.b) * k,
                from.a + (to.a - from.a) * k};
    }

    // Reads a curve file; a bad file fails with its path and the place inside it.
    static InterpolationCurve FromJsonText(const std::string& text, const std::string& fileForErrors);
};

}  // namespace Stridewell
