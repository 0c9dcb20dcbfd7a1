#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace rookmarch::controller {

// Root behaviour of every effect template (a tree of particle systems). While active the effect
// plays; `time` seconds after it was started it puts itself away in the string pool under its
// kind's key. Switched off before that (say, with its parent), it drops the errand for good.
class Effect : public engine::Behaviour {
public:
    float time = 5.0f;  // seconds the effect stays out before it goes back to the pool

    // Starts the lifetime under `name`, the same as the effect manager does on a spawn.
    void Init(const std::string& name);
    void StartLifetime(std::string_view name);
    bool lifetimeRunning() const { return pending_; }

    // The rotation relative to its parent the effect was made with (its template's).
    const engine::Quat& templateRotation() const { return templateRotation_; }

    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    // A countdown rather than a routine: a crowd fight starts dozens of these a second, and a
    // routine frame per burst would be an allocation per burst.
    std::string poolKey_;
    float returnAt_ = 0.0f;
    bool pending_ = false;
    engine::Quat templateRotation_{1, 0, 0, 0};
};

}  // namespace rookmarch::controller
