#pragma once

#include "engine/core/Behaviour.h"

// Makes a UI element pulse while it is shown: from 0.9 to full size and back, 0.3 s each way,
// restarting from 0.9 every time it is shown. Keep it off objects whose scale something else tweens.
class ScaleOnActivate : public engine::Behaviour {
public:
    void OnEnable() override;
};
