/*
 * Listens for a press on the touch field while enabled and clears the MainMenu flag when one
 * comes. OnEnable and OnDisable pair up through the stored field and handle.
 */
#include "game/gameplay/StartRunOnTouch.h"

#include "engine/core/Reflect.h"
#include "game/characters/FixedTouchField.h"
#include "game/gameplay/GameplayManager.h"

namespace rookmarch::controller {

void StartRunOnTouch::OnEnable() {
    FixedTouchField* field = fixedTouchField.Get();
    if (!field) return;
    subscribed_ = field;
    handle_ = field->pointerDown.AddListener([] {
        if (!managers::GameplayManager::EndGame) managers::GameplayManager::MainMenu = false;
    });
}

void StartRunOnTouch::OnDisable() {
    // Uses the field remembered at subscription, so reassigning fixedTouchField while enabled
    // cannot leave the listener behind.
    if (FixedTouchField* field = subscribed_.Get()) field->pointerDown.RemoveListener(handle_);
    subscribed_.Reset();
    handle_ = 0;
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::StartRunOnTouch, "rookmarch.controller.StartRunOnTouch",
                          engine::Behaviour) {
    t.Field("fixedTouchField", &rookmarch::controller::StartRunOnTouch::fixedTouchField);
}
