#pragma once

namespace Stridewell {

// Movement tuning of a fighter, serialized with its template.
struct MovementSettings {
    // Kept with the settings for the designers; the motor changes speed at a fixed 125 units/s².
    float Acceleration = 25.0f;
    float Decceleration = 25.0f;
    float MaxHorizontalSpeed = 8.0f;  // units/s at full input and factor 1; the animator's speed scale
    float JumpSpeed = 10.0f;          // upward speed at take-off; the animator's vertical-speed range
    float JumpAbortSpeed = 10.0f;     // extra downward acceleration (units/s²) while rising without jump input
};

}  // namespace Stridewell
