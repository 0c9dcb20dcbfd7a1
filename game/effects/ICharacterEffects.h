#pragma once

#include "engine/core/Math.h"

namespace Stridewell {

// Where the motor sends its landing and footstep effects. The game's effect manager implements it
// and installs itself with SetCurrent; with none installed the motor plays no effects.
class ICharacterEffects {
public:
    virtual ~ICharacterEffects() = default;
    // Landing dust at the feet (pool key "Jump_fx").
    virtual void SpawnJumpEffect(const engine::Vec3& position) = 0;
    // Footstep puff under one foot (pool key "step_fx").
    virtual void SpawnFootStepEffect(const engine::Vec3& position) = 0;

    static ICharacterEffects* Current();
    // The installer must clear it (SetCurrent(nullptr)) before it goes away.
    static void SetCurrent(ICharacterEffects* effects);
};

}  // namespace Stridewell
