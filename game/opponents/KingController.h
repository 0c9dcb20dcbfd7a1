#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/characters/Controller.h"

namespace engine {
class Renderer;
}

namespace rookmarch::controller {

// The castle's king. Inactive until the winner stands on the castle; then it jumps out towards
// the crowd, lands and stands. It cannot be hurt, never dies and is never registered with the run.
class KingController : public Stridewell::Controller {
public:
    // How far its way out stays, across the ground, from the top of the climb where the winner
    // stands: two bodies side by side with their arms. The castle checks it when it loads.
    static constexpr float kClearOfWinner = 1.0f;

    engine::Ref<engine::Renderer> skinnedMeshRenderer;  // body that takes the enemy texture
    engine::Vec3 moveDir{0.0f, 0.0f, -0.7f};            // movement input until it has landed
    float time = 0.5f;                                  // seconds left before it may stop

    void Init() override {}
    void OnCharacterUpdate() override;
    void OnCharacterFixedUpdate() override {}
    void Death() override {}
    void ReceiveDamage(int) override {}
    void Attack() override {}
    void TakeDamage() override {}
    void Win() override {}

    void Start() override;
};

}  // namespace rookmarch::controller
