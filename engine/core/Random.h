#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

// The one engine-wide random generator, seeded by --seed. Same seed, same sequence on every platform.
class Random {
public:
    static void InitState(uint64_t seed);
    // Integer in [min, max); min when max <= min.
    static int Range(int min, int max);
    // Float in [min, max].
    static float Range(float min, float max);
    static float value();  // [0, 1]
    static Vec3 insideUnitSphere();
    static Vec3 onUnitSphere();
    static Vec2 insideUnitCircle();

    static uint64_t NextU64();
};

}  // namespace engine
