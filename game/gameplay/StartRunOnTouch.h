#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/characters/TouchFieldEvent.h"

class FixedTouchField;

namespace rookmarch::controller {

// Starts the run (clears GameplayManager::MainMenu) on the first finger on the play area, for a
// gameplay scene played without its main menu screen: designers' --scene runs, tests, benchmarks.
// A scene with the screen flow leaves this out; the menu starts the run there.
class StartRunOnTouch : public engine::Behaviour {
public:
    engine::Ref<FixedTouchField> fixedTouchField;

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<FixedTouchField> subscribed_;
    TouchFieldEvent::Handle handle_ = 0;
};

}  // namespace rookmarch::controller
