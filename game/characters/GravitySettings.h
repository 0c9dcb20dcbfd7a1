#pragma once

namespace Stridewell {

// Gravity tuning of a fighter, serialized with its template.
struct GravitySettings {
    float Gravity = 20.0f;         // downward acceleration in the air, units/s²
    float GroundedGravity = 5.0f;  // constant downward speed on the ground; keeps the capsule down
    float MaxFallSpeed = 40.0f;    // terminal fall speed, units/s
};

}  // namespace Stridewell
