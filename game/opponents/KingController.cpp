/*
 * Plays the king's single leap: the first frame starts the jump and the falling pose, then each
 * update feeds the movement input until the king is on the ground and its timer has run out. From
 * then on the input is zero and he stays put.
 */
#include "game/opponents/KingController.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAnimator.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/data/Utils.h"

#include <algorithm>

namespace rookmarch::controller {

void KingController::Start() {
    const managers::DataManager* data = managers::DataManager::Instance.Get();
    if (engine::Renderer* body = skinnedMeshRenderer.Get(); body && data && data->gameConfig)
        body->material()->SetTexture(util::Utils::SHADER_BASE_MAP, data->gameConfig->enemyTexture);
    if (Character) {
        Character->SetJumpInput(true);
        if (Stridewell::CharacterAnimator* anim = Character->CharacterAnim()) anim->SetFalling(true);
    }
}

void KingController::OnCharacterUpdate() {
    time = std::max(0.0f, time - engine::Time::deltaTime());
    if (!Character) return;
    // Ground contact alone is not enough: before the jump has lifted him he may still be grounded,
    // and the timer keeps that from passing as the landing.
    if (Character->IsGrounded() && time == 0.0f) {
        // Landed: stands still for good, out of the falling pose.
        Character->SetJumpInput(false);
        // A non-zero moveDir doubles as the mark that the landing is still to come, so the falling
        // pose is ended once. It must therefore start non-zero.
        if (moveDir != engine::Vec3(0.0f))
            if (Stridewell::CharacterAnimator* anim = Character->CharacterAnim()) anim->SetFalling(false);
        moveDir = engine::Vec3(0.0f);
    }
    Character->SetMovementInput(moveDir);
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::KingController, "rookmarch.controller.KingController",
                          Stridewell::Controller) {
    using K = rookmarch::controller::KingController;
    t.Field("skinnedMeshRenderer", &K::skinnedMeshRenderer);
    t.Field("moveDir", &K::moveDir);
    t.Field("time", &K::time);
}
