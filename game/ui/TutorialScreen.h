#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/ui/UiLift.h"

namespace engine {
class Transform;
}

namespace rookmarch::ui {

// The upgrade tutorial: a dark overlay over the menu that lifts one menu button (the attack
// upgrade) onto itself, so that button alone stays lit and clickable until the player uses it.
class TutorialScreen : public engine::Behaviour {
public:
    // Scene data.
    engine::Ref<engine::Transform> buttonTarget;
    // The button's own parent, remembered when it is lifted.
    engine::Ref<engine::Transform> originTransform;

    // The overlay's own button: ends the tutorial while it is still due.
    void OnClick();
    // Puts the button back where it came from.
    void Refesh();

    void Start() override;

private:
    UiLift lift_;
};

}  // namespace rookmarch::ui
