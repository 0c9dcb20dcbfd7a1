#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UiImage;
}

namespace rookmarch::controller {

// The boss bar's smooth drain: the fill shows the armour at once, and a lighter bar drawn behind it
// holds a moment after each hit and then runs down to the fill, so a player sees what the hit took.
// It never shows less than the fill; a bar shown afresh (or refilled) starts without a drain.
class HealthBarDrain : public engine::Behaviour {
public:
    engine::Ref<engine::UiImage> fill;   // the bar's true fill, set by its owner
    engine::Ref<engine::UiImage> drain;  // drawn behind the fill
    float delay = 0.3f;                  // seconds the drain holds after a hit
    float drainPerSecond = 0.5f;         // how fast it runs down, in whole bars per second

    void OnEnable() override;
    void Update() override;

private:
    float hold_ = 0.0f;
    float lastFill_ = -1.0f;
};

}  // namespace rookmarch::controller
