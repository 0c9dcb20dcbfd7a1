/*
 * Forwards routine calls to the engine's coroutine runner, passing the behaviour as owner so its
 * destructor can stop whatever it started.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"

namespace engine {

Behaviour::~Behaviour() {
    // A behaviour may be destroyed while the engine is not initialised; the runner is then left
    // alone.
    if (Engine::Get().initialized()) Engine::Get().coroutines().StopAll(this);
}

int Behaviour::StartCoroutine(Coroutine routine) {
    return Engine::Get().coroutines().Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(int id) { Engine::Get().coroutines().Stop(id); }

void Behaviour::StopAllCoroutines() { Engine::Get().coroutines().StopAll(this); }

}  // namespace engine
