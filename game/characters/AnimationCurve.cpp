/*
 * Evaluates a keyframed curve by cubic Hermite interpolation and registers its types for
 * reflection by field name. Evaluate searches by bisection, so keys must be in time order, which
 * Sort establishes.
 */
#include "game/characters/AnimationCurve.h"

#include "engine/core/Reflect.h"

#include <algorithm>

namespace Stridewell {

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than time; the end checks above guarantee that it exists and has a
    // predecessor.
    auto hi = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *hi;
    const Keyframe& a = *(hi - 1);
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time, hence the span factor. Flat keys (0, 0) and (2, 10) at
    // time 0.5 give s = 0.25 and 1.5625.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

// Keys with equal times keep their relative order.
void AnimationCurve::Sort() {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& x, const Keyframe& y) { return x.time < y.time; });
}

}  // namespace Stridewell

ENGINE_REGISTER_STRUCT(Stridewell::Keyframe, "Stridewell.Keyframe") {
    t.Field("time", &Stridewell::Keyframe::time);
    t.Field("value", &Stridewell::Keyframe::value);
    t.Field("inTangent", &Stridewell::Keyframe::inTangent);
    t.Field("outTangent", &Stridewell::Keyframe::outTangent);
}

ENGINE_REGISTER_STRUCT(Stridewell::AnimationCurve, "Stridewell.AnimationCurve") {
    t.Field("keys", &Stridewell::AnimationCurve::keys);
}
