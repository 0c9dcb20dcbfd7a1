/*
 * Runs one enemy fighter from frame to frame. A timed search claims a crowd member in the
 * manager's shared player table and keeps it as the target, which movement, the attack check and
 * outgoing damage then read. Movement has to run before the attack check, because a duellist in
 * contact cancels the walking input just given. Armor works as health: once it is used up, death
 * hides the object, takes it off the manager's list and asks for a win check. In the cannon state
 * the search and the attack check are skipped and the enemy walks forward to an end point.
 */
#include "game/opponents/EnemyController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/render/Renderer.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/IExplodable.h"
#include "game/characters/PlayerController.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/data/Utils.h"
#include "game/effects/EffectManager.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/ICanonController.h"

#include <limits>

namespace rookmarch::controller {

using engine::Vec3;
using managers::DataManager;
using managers::EffectManager;
using managers::GameplayManager;
using Stridewell::PlayerController;
using Stridewell::State;
namespace math = engine::math;

// ---- waking and the first frame ----------------------------------------------------------------

void EnemyController::Init() {
    time = 0.0f;
    const DataManager* data = DataManager::Instance.Get();
    if (!data) return;  // a tool scene without progress keeps the template's numbers
    // front() needs at least one row; damage and armor both come from that row's level_crept.
    const managers::LevelBossConfig& row = data->GetCurrentLevelBossConfig().front();
    damage = DataManager::GetAttackEnemies(row.level_crept);
    armor = DataManager::GetDefendEnemies(row.level_crept);
}

void EnemyController::Start() {
    const DataManager* data = DataManager::Instance.Get();
    if (engine::Renderer* body = skinnedMeshRenderer.Get(); body && data && data->gameConfig)
        body->material()->SetTexture(util::Utils::SHADER_BASE_MAP, data->gameConfig->enemyTexture);
    if (GameplayManager* gm = GameplayManager::Instance.Get()) gm->AddEnemy(this);
}

void EnemyController::OnDestroy() {
    // Dead enemies are only deactivated; one destroyed with its module must not stay listed.
    if (GameplayManager* gm = GameplayManager::Instance.Get()) gm->RemoveEnemy(this);
}

// ---- every frame -------------------------------------------------------------------------------

void EnemyController::OnCharacterUpdate() {
    if (state == State::CanonMode) {
        CanonMode();
        return;
    }
    time += engine::Time::deltaTime();
    if (time >= circleTime) {
        // Restarts from zero, so the overshoot is dropped: with 0.3 s frames and a circleTime of
        // 1, searches come every 1.2 s.
        time = 0.0f;
        CheckPlayers();
    }
    UpdateMovement();
    CheckAttack();
}

bool EnemyController::TargetAlive() const {
    const PlayerController* t = target.Get();
    return t && t->gameObject()->activeInHierarchy();
}

// Needs a non-null target, which both callers check first. A target 3 ahead and 4 up gives (0,
// 0.8, 0.6), returned as (0, 0, 0.6), so the walking input shrinks to 0.6.
Vec3 EnemyController::DirectionToTarget() const {
    // Normalised first, then flattened: a height difference shortens it.
    Vec3 d = math::SafeNormalize(target->transform()->position() - transform()->position());
    d.y = 0.0f;
    return d;
}

void EnemyController::CheckPlayers() {
    if (target && !TargetAlive()) target.Reset();
    if (target) return;  // kept while that member lives
    GameplayManager* gm = GameplayManager::Instance.Get();
    if (!gm) return;

    const Vec3 self = transform()->position();
    // Distances are compared squared: a radius of 5 gives 25, and a member at exactly 5 is still
    // in reach.
    const float r2 = radius * radius;
    float best = std::numeric_limits<float>::max();
    Stridewell::Controller* chosen = nullptr;
    int candidates = 0;
    for (const managers::ClaimTable::Entry& e : gm->players) {
        if (!e.player->AsPlayerController()) continue;
        const float d2 = math::SqrMagnitude(e.player->transform()->position() - self);
        if (d2 > r2) continue;
        // Only an unclaimed member can be chosen here, but claimed ones are counted too: three in
        // reach, all claimed, leaves chosen null and candidates at 3.
        if (!e.claimer && d2 < best) {
            best = d2;
            chosen = e.player;
        }
        ++candidates;
    }
    if (!chosen) {
        if (candidates == 0) return;
        // Everyone in reach is taken: join one of them at random. Counted, then walked again, so
        // the search allocates nothing.
        int pick = engine::Random::Range(0, candidates);
        for (const managers::ClaimTable::Entry& e : gm->players) {
            // Both filters must match those of the first walk, or the count and the pick would
            // speak of different members. A pick of 2 passes over two matches and takes the third.
            if (!e.player->AsPlayerController()) continue;
            if (math::SqrMagnitude(e.player->transform()->position() - self) > r2) continue;
            if (pick-- == 0) {
                chosen = e.player;
                break;
            }
        }
    }
    gm->players.SetClaimer(chosen, this);
    PlayerController* member = chosen->AsPlayerController();
    target = member;
    // A charge pulls in only a member that is still running; a duel is announced to the member
    // whatever its state.
    if (state == State::Attack_1 && member->state == State::Run) member->SetAttack_1(this);
    else if (state == State::Attack_2) member->SetAttack_2(this);
}

void EnemyController::UpdateMovement() { Move(TargetAlive() ? DirectionToTarget() : Vec3(0.0f)); }

void EnemyController::Move(const Vec3& direction) {
    if (!Character) return;
    Character->SetMovementInput(direction);
    if (math::SqrMagnitude(direction) > 0.0f) Character->OrientToTargetRotation(direction);
    else if (target) Character->OrientToTargetRotation(DirectionToTarget());
}

void EnemyController::CheckAttack() {
    PlayerController* t = target.Get();
    if (t) {
        // Height counts here, unlike in the walking direction. At 6 units the square is 36 and a
        // duel runs; at 7 it is 49 and the attack loops end.
        const float d2 = math::SqrMagnitude(t->transform()->position() - transform()->position());
        bool attacking = false;
        if (d2 < kDuelRangeSqr && state == State::Attack_2) {
            if (Stridewell::CharacterAnimator* a = Anim()) a->BeginAttack();
            if (Stridewell::CharacterAnimator* a = t->Anim()) a->BeginAttack();
            attacking = true;
        }
        if (d2 < kContactRangeSqr) {
            if (state == State::Attack_2) {
                Move(Vec3(0.0f));
            } else if (state == State::Attack_1) {
                // The trade: this enemy first, then the member, in the same frame.
                Death();
                t->Death();
            }
        }
        // Leaving here keeps the loops just begun from being ended in the same frame.
        if (attacking) return;
    }
    if (Stridewell::CharacterAnimator* a = Anim()) a->EndAttack();
    if (Stridewell::CharacterAnimator* a = t ? t->Anim() : nullptr) a->EndAttack();
}

void EnemyController::CanonMode() {
    if (death) return;
    const GameplayManager* gm = GameplayManager::Instance.Get();
    const managers::ICanonController* canon = gm ? gm->canonController : nullptr;
    const engine::Transform* end = canon ? canon->EndPoint() : nullptr;
    // Reaching the end point's z kills the enemy through Death(), so it also leaves the manager's
    // list. Without an end point it just keeps walking.
    if (end && transform()->position().z >= end->position().z) {
        Death();
        return;
    }
    Move(math::kForward);
}

// ---- combat ------------------------------------------------------------------------------------

void EnemyController::TakeDamage() {
    // Deals this enemy's damage to its target; its own losses arrive through ReceiveDamage().
    if (PlayerController* t = target.Get()) t->ReceiveDamage(damage);
}

void EnemyController::ReceiveDamage(int amount) {
    if (death) return;
    if (EffectManager* fx = EffectManager::Instance.Get()) fx->SpawnHitSound(transform()->position());
    // Clamped so the test for zero catches overkill: armor 5 hit for 8 becomes 0 and dies, hit for
    // 3 it keeps 2.
    armor = std::max(0, armor - amount);
    if (armor == 0) Death();
}

void EnemyController::Death() {
    if (death) return;
    const Vec3 p = transform()->position();
    if (EffectManager* fx = EffectManager::Instance.Get()) {
        fx->SpawnDeathSound(p);
        fx->SpawnEnemyBloodEffect(p);
    }
    gameObject()->SetActive(false);
    // Set before the manager is called, so a second Death() arising from those calls returns at
    // once.
    death = true;
    if (GameplayManager* gm = GameplayManager::Instance.Get()) {
        // Off the list first, so the win check no longer finds this enemy there.
        gm->RemoveEnemy(this);
        gm->CheckWin();
    }
}

void EnemyController::Win() {
    if (Stridewell::CharacterAnimator* a = Anim()) a->Win();
}

void EnemyController::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    engine::GameObject* go = hit.gameObject;
    if (!go || !go->CompareTag("Boom")) return;
    if (Stridewell::IExplodable* ball = go->GetComponent<Stridewell::IExplodable>()) ball->Explosion();
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::EnemyController, "rookmarch.controller.EnemyController",
                          Stridewell::Controller) {
    using E = rookmarch::controller::EnemyController;
    t.Field("radius", &E::radius);
    t.Field("circleTime", &E::circleTime);
    t.Field("skinnedMeshRenderer", &E::skinnedMeshRenderer);
}
