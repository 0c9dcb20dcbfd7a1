/*
 * Writes the zone's moveType into the current run's touch input when a collider tagged Player
 * enters, and does nothing without a run or input.
 */
#include "game/characters/ColliderArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/characters/IRunContext.h"
#include "game/characters/PlayerInput.h"

namespace rookmarch::controller {

void ColliderArea::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    const Stridewell::IRunContext* run = Stridewell::IRunContext::Current();
    Stridewell::PlayerInput* input = run ? run->RunPlayerInput() : nullptr;
    // Replaces the previous restriction. Leaving the zone does not reset it here.
    if (input) input->moveType = moveType;
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::ColliderArea, "rookmarch.controller.ColliderArea", engine::Behaviour) {
    t.Field("moveType", &rookmarch::controller::ColliderArea::moveType);
}
