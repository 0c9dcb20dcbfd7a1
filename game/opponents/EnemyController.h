#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/characters/Controller.h"

namespace engine {
class Renderer;
}

namespace Stridewell {
class PlayerController;
}

namespace rookmarch::controller {

// The ordinary enemy fighter. Its state says what it does: Attack_1 trades itself for a crowd
// member it pulls into a charge, Attack_2 duels members with the attack loop, CanonMode walks
// down the bonus level towards the cannon. Every other state still picks and walks up to a
// member, but neither trades nor duels.
class EnemyController : public Stridewell::Controller {
public:
    // Squared distances of the attack test; fixed, whatever the search radius.
    static constexpr float kDuelRangeSqr = 40.0f;     // both swing inside about 6.32 units
    static constexpr float kContactRangeSqr = 1.5f;   // a trade happens, a duellist stands still

    float radius = 5.0f;      // search radius for crowd members
    float circleTime = 1.0f;  // seconds between two target searches
    engine::Ref<engine::Renderer> skinnedMeshRenderer;  // body that takes the enemy texture
    engine::Ref<Stridewell::PlayerController> target;   // the member this enemy is after
    float time = 0.0f;        // seconds since the last target search

    // Controller
    void Init() override;
    void OnCharacterUpdate() override;
    void OnCharacterFixedUpdate() override {}
    void Death() override;
    void ReceiveDamage(int amount) override;
    void Attack() override {}
    void TakeDamage() override;
    void Win() override;

    void CheckPlayers();
    void UpdateMovement();
    void Move(const engine::Vec3& direction);
    void CheckAttack();
    void CanonMode();

    void Start() override;
    void OnDestroy() override;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

private:
    bool TargetAlive() const;
    engine::Vec3 DirectionToTarget() const;
};

}  // namespace rookmarch::controller
