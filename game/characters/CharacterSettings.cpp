// Reflection of the motor's three settings classes, so fighter templates can tune them.
#include "engine/core/Reflect.h"
#include "game/characters/GravitySettings.h"
#include "game/characters/MovementSettings.h"
#include "game/characters/RotationSettings.h"

using Stridewell::GravitySettings;
using Stridewell::MovementSettings;
using Stridewell::RotationSettings;

// Every value is checked as a template loads: a negative speed or a zero top speed is a data
// error naming the file and field, not a fighter that runs backwards or stands for ever.
namespace {
const engine::FieldRange kPitch = engine::FieldRange::Between(-90, 90);  // straight down to straight up
}  // namespace

ENGINE_REGISTER_STRUCT(MovementSettings, "Stridewell.MovementSettings") {
    t.Field("Acceleration", &MovementSettings::Acceleration, engine::FieldRange::AtLeast(0));
    t.Field("Decceleration", &MovementSettings::Decceleration, engine::FieldRange::AtLeast(0));
    t.Field("MaxHorizontalSpeed", &MovementSettings::MaxHorizontalSpeed, engine::FieldRange::Above(0));
    t.Field("JumpSpeed", &MovementSettings::JumpSpeed, engine::FieldRange::Above(0));
    t.Field("JumpAbortSpeed", &MovementSettings::JumpAbortSpeed, engine::FieldRange::AtLeast(0));
}

ENGINE_REGISTER_STRUCT(GravitySettings, "Stridewell.GravitySettings") {
    t.Field("Gravity", &GravitySettings::Gravity, engine::FieldRange::Above(0));
    t.Field("GroundedGravity", &GravitySettings::GroundedGravity, engine::FieldRange::AtLeast(0));
    t.Field("MaxFallSpeed", &GravitySettings::MaxFallSpeed, engine::FieldRange::Above(0));
}

// The facing flags are stored as the templates write them; should a file set both, turning to the
// movement takes precedence in the motor.
ENGINE_REGISTER_STRUCT(RotationSettings, "Stridewell.RotationSettings") {
    t.Field("MinPitchAngle", &RotationSettings::MinPitchAngle, kPitch);
    t.Field("MaxPitchAngle", &RotationSettings::MaxPitchAngle, kPitch);
    t.Field("_useControlRotation", RotationSettings::UseControlRotationField());
    t.Field("_orientRotationToMovement", RotationSettings::OrientRotationToMovementField());
    t.Field("MinRotationSpeed", &RotationSettings::MinRotationSpeed, engine::FieldRange::AtLeast(0));
    t.Field("MaxRotationSpeed", &RotationSettings::MaxRotationSpeed, engine::FieldRange::AtLeast(0));
}
