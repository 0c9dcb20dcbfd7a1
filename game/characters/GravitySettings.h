#pragma once

namespace Stridewell {

// Gravity tuning of a fighter, serialized with its template. Templates are range-checked as they
// load (the bounds below).
struct GravitySettings {
    float Gravity = 20.0f;         // > 0; downward acceleration in the air, units/s²
    float GroundedGravity = 5.0f;  // >= 0; constant downward speed on the ground; keeps the capsule down
    float MaxFallSpeed = 40.0f;    // > 0; terminal fall speed, units/s
};

}  // namespace Stridewell
