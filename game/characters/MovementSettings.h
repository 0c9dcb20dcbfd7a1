#pragma once

namespace Stridewell {

// Movement tuning of a fighter, serialized with its template. Templates are range-checked as they
// load (the bounds below).
struct MovementSettings {
    // Kept with the settings for the designers; the motor changes speed at a fixed 125 units/s².
    float Acceleration = 25.0f;   // >= 0
    float Decceleration = 25.0f;  // >= 0
    float MaxHorizontalSpeed = 8.0f;  // > 0; units/s at full input and factor 1; the animator's speed scale
    float JumpSpeed = 10.0f;          // > 0; upward speed at take-off; the animator's vertical-speed range
    float JumpAbortSpeed = 10.0f;     // >= 0; extra downward acceleration (units/s²) while rising without jump input
};

}  // namespace Stridewell
