#pragma once

#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace engine {

class GameObject;

// A call a designer wires in a scene: "on click, call UIManager.OnPlay on the Managers object".
//   { "target": { "ref": "Managers" }, "component": "rookmarch.ui.UIManager", "method": "OnPlay", "arg": 2 }
// The method is found through the component's registered methods, so nothing else can be called.
struct MethodBinding {
    Ref<GameObject> target;
    std::string component;  // registered type name; the first component of that type (or derived) on target
    std::string method;
    MethodArg arg;

    // False (with one log line) when the target, component or method is missing.
    bool Invoke() const;
};

}  // namespace engine
