#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

namespace rookmarch::controller {

// Keeps a screen-space bar over a point in the world (the boss's health bar over its head): after
// everything has moved this frame, the panel's centre goes to where the main camera sees this
// object. The panel hides while the point is behind the camera. The bar belongs to the world, so
// its canvas sorts below the game's screens (a negative sortingOrder in the boss templates): an
// end-of-run panel covers it.
class HealthBarFollow : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> panel;  // anchored at the canvas's bottom-left corner

    void LateUpdate() override;
};

}  // namespace rookmarch::controller
