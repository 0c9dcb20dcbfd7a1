#pragma once

#include "engine/core/Behaviour.h"
#include "game/characters/MoveType.h"

namespace rookmarch::controller {

// A track zone that puts a steering restriction on the run's touch input when the crowd enters it.
class ColliderArea : public engine::Behaviour {
public:
    Stridewell::MoveType moveType = Stridewell::MoveType::None;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace rookmarch::controller
