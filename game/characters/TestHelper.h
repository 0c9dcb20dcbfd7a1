#pragma once

#include "engine/core/Behaviour.h"

namespace Stridewell {

// Debug switches for trying a scene on a device: the target frame rate set on waking, and a
// slow-motion toggle a button can call.
class TestHelper : public engine::Behaviour {
public:
    int _targetFrameRate = 60;
    float _slowMotion = 0.1f;  // time scale while slowed

    void Awake() override;
    // Time scale to _slowMotion when it is 1, else back to 1.
    void ToggleSlowMotion();
};

}  // namespace Stridewell
