#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

namespace engine {

// A component with routines. Routines stop when the object is deactivated or destroyed.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    // Runs the routine up to its first wait now; returns an id for StopCoroutine (0 if it already ended).
    int StartCoroutine(Coroutine routine);
    void StopCoroutine(int id);
    void StopAllCoroutines();
};

}  // namespace engine
