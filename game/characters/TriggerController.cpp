/*
 * Fires a one-shot trap when an object tagged "Player" enters its collider: the plate slides down
 * while the listed animators are switched on and rewound. The isTrigger flag is the only state and
 * is never cleared here.
 */
#include "game/characters/TriggerController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/tween/TweenManager.h"

namespace rookmarch::controller {

namespace {
constexpr float kSunkenZ = -0.26f;
constexpr float kSinkSeconds = 0.25f;
}  // namespace

void TriggerController::OnTriggerEnter(engine::Collider& other) {
    // Later entries return here, so a crowd crossing the plate does not restart animations already
    // running.
    if (isTrigger || !other.gameObject()->CompareTag("Player")) return;
    isTrigger = true;
    if (engine::Transform* plate = trigger.Get()) engine::Tweens::LocalMoveZ(plate, kSunkenZ, kSinkSeconds);
    for (const engine::Ref<engine::Animator>& ref : animators) {
        engine::Animator* animator = ref.Get();
        if (!animator) continue;
        animator->SetEnabled(true);
        animator->Rebind();  // from the default state, whatever it showed before
    }
}

}  // namespace rookmarch::controller

// Since isTrigger is a registered field too, a plate loaded with it true never fires.
ENGINE_REGISTER_COMPONENT(rookmarch::controller::TriggerController, "rookmarch.controller.TriggerController",
                          engine::Behaviour) {
    t.Field("animators", &rookmarch::controller::TriggerController::animators);
    t.Field("trigger", &rookmarch::controller::TriggerController::trigger);
    t.Field("isTrigger", &rookmarch::controller::TriggerController::isTrigger);
}
