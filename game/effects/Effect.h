#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"

#include <string>

namespace rookmarch::controller {

// Root behaviour of every effect template (a tree of particle systems). While active the effect
// plays; after `time` seconds it puts itself away in the string pool under its kind's key.
class Effect : public engine::Behaviour {
public:
    float time = 5.0f;  // seconds the effect stays out before it goes back to the pool

    // Starts the lifetime under `name`, the same as the effect manager does on a spawn.
    void Init(const std::string& name);
    // Returns the routine id (0 when it ended at once).
    int StartLifetime(const std::string& name);

    // The rotation relative to its parent the effect was made with (its template's).
    const engine::Quat& templateRotation() const { return templateRotation_; }

    void Awake() override;

private:
    engine::Coroutine Lifetime(std::string name);

    engine::Quat templateRotation_{1, 0, 0, 0};
};

}  // namespace rookmarch::controller
