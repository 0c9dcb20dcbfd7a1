#pragma once

#include "engine/core/Behaviour.h"

#include <string>

namespace rookmarch::controller {

// Gear a fighter template carries from birth (a helmet, a spear): the object moves under the named
// bone of the skeleton it belongs to on its first frame, keeping its local pose, so a template can
// dress a body it inherits without spelling the skeleton out again.
class BoneMount : public engine::Behaviour {
public:
    std::string bone;  // a humanoid bone name: "Head", "RightHand", ...

    void Start() override;
};

}  // namespace rookmarch::controller
