#pragma once

#include "engine/core/Behaviour.h"

namespace Stridewell {
class PlayerController;
}

// Sits on a child of a crowd character and remembers the crowd member it belongs to.
class CheckObstacle : public engine::Behaviour {
public:
    // The crowd member of the parent object; the parent outlives this child.
    Stridewell::PlayerController* playerController = nullptr;

    void Start() override;
};
