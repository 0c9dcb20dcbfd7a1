#pragma once

#include "engine/core/Behaviour.h"

// Draws the game below the device's native resolution on its first frame: overideScale times the
// native size, full screen, at the preferred refresh rate.
class AvoidMobileNativeResolution : public engine::Behaviour {
public:
    float overideScale = 1.0f;  // factor applied to the native resolution
    int perfectFps = 60;        // preferred refresh rate passed with the new resolution
    bool fullScreen = true;
    int originWidth = 0, originHeight = 0;  // native size found at start
    int targetWidth = 0, targetHeight = 0;  // resolution asked for

    void Start() override;
};
