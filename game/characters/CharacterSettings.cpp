// Reflection of the motor's three settings classes, so fighter templates can tune them.
#include "engine/core/Reflect.h"
#include "game/characters/GravitySettings.h"
#include "game/characters/MovementSettings.h"
#include "game/characters/RotationSettings.h"

using Stridewell::GravitySettings;
using Stridewell::MovementSettings;
using Stridewell::RotationSettings;

ENGINE_REGISTER_STRUCT(MovementSettings, "Stridewell.MovementSettings") {
    t.Field("Acceleration", &MovementSettings::Acceleration);
    t.Field("Decceleration", &MovementSettings::Decceleration);
    t.Field("MaxHorizontalSpeed", &MovementSettings::MaxHorizontalSpeed);
    t.Field("JumpSpeed", &MovementSettings::JumpSpeed);
    t.Field("JumpAbortSpeed", &MovementSettings::JumpAbortSpeed);
}

ENGINE_REGISTER_STRUCT(GravitySettings, "Stridewell.GravitySettings") {
    t.Field("Gravity", &GravitySettings::Gravity);
    t.Field("GroundedGravity", &GravitySettings::GroundedGravity);
    t.Field("MaxFallSpeed", &GravitySettings::MaxFallSpeed);
}

// The facing flags are stored as the templates write them; should a file set both, turning to the
// movement takes precedence in the motor.
ENGINE_REGISTER_STRUCT(RotationSettings, "Stridewell.RotationSettings") {
    t.Field("MinPitchAngle", &RotationSettings::MinPitchAngle);
    t.Field("MaxPitchAngle", &RotationSettings::MaxPitchAngle);
    t.Field("_useControlRotation", RotationSettings::UseControlRotationField());
    t.Field("_orientRotationToMovement", RotationSettings::OrientRotationToMovementField());
    t.Field("MinRotationSpeed", &RotationSettings::MinRotationSpeed);
    t.Field("MaxRotationSpeed", &RotationSettings::MaxRotationSpeed);
}
