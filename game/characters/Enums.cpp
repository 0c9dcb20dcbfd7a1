// Enum names for scene and template fields ("Attack_2" as well as 3).
#include "engine/core/Reflect.h"
#include "game/characters/MoveType.h"
#include "game/characters/State.h"

ENGINE_REGISTER_ENUM(Stridewell::State, {{"Idle", 0}, {"Run", 1}, {"Attack_1", 2}, {"Attack_2", 3}, {"GoToCastle", 4}, {"CanonMode", 5}});
ENGINE_REGISTER_ENUM(Stridewell::MoveType, {{"StopLeft", 0}, {"StopRight", 1}, {"StopAll", 2}, {"None", 3}});
