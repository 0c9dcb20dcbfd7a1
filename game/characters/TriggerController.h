#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <vector>

namespace engine {
class Animator;
}

namespace rookmarch::controller {

// A trap plate: the first crowd member to step on it sinks it and starts its traps' animations.
class TriggerController : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Animator>> animators;  // traps started from their default state
    engine::Ref<engine::Transform> trigger;                 // the plate that sinks
    bool isTrigger = false;                                 // set once the plate has fired

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace rookmarch::controller
