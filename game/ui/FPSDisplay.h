#pragma once

#include "engine/core/Behaviour.h"

#include <string>

// A frame-time label in the top-left corner for testing on a device: smoothed milliseconds per
// frame and frames per second, drawn by the immediate-mode pass at 2% of the screen height.
class FPSDisplay : public engine::Behaviour {
public:
    float deltaTime = 0.0f;  // smoothed unscaled frame time, seconds

    void Update() override;
    void OnGUI() override;

    // "20.0 ms (50 fps)" for a frame time of 0.02 s, written over `out` (its capacity is kept).
    static void Format(float deltaTime, std::string& out);

private:
    std::string text_;  // kept, so steady frames allocate nothing
};
