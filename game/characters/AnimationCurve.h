#pragma once

#include <vector>

namespace Stridewell {

// One key of a curve: value and slopes at a time.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key
};

// A float-to-float curve through keys sorted by time, cubic Hermite between neighbours and flat
// outside the first and last key. With no key it is 0 everywhere.
struct AnimationCurve {
    std::vector<Keyframe> keys;

    float Evaluate(float time) const;
    // Sorts the keys by time (the loader calls it, so files may list them in any order).
    void Sort();
};

}  // namespace Stridewell
