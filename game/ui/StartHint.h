#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class Text;
}

namespace rookmarch::ui {

// The start hint under the menu tells the player what the finger does in this scene: hold and
// steer the crowd on a track, drag to aim in the bonus scene, whose cannon fires on its own.
// Both scenes share the one canvas, so the hint picks its lines when it is shown.
class StartHint : public engine::Behaviour {
public:
    // Scene data.
    engine::Ref<engine::Text> caption;
    engine::Ref<engine::Text> sub;
    std::string runCaption = "HOLD TO RUN";
    std::string runSub = "DRAG TO STEER";
    std::string canonCaption = "DRAG TO AIM";
    std::string canonSub = "THE CANNON FIRES ON ITS OWN";

    void OnEnable() override;
};

}  // namespace rookmarch::ui
