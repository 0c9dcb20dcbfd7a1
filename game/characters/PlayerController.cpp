/*
 * Drives one crowd member through its states: idle, running, fighting and climbing the castle.
 * Each frame OnCharacterUpdate turns the shared input or the opponent's position into a direction,
 * hands it to the Character motor through Move, and then checks attack range, lack of progress and
 * the jump timer. Contacts recruit idle members, kill, collect keys and switch the boost flag,
 * which lives on the run and so applies to the whole crowd. SetState(Run) enters a member in the
 * run's list; Death and OnDestroy take it out, and the ways of leaving play end in a CheckLose
 * call on the run.
 */
#include "game/characters/PlayerController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Vibration.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/IExplodable.h"
#include "game/characters/IRunContext.h"
#include "game/characters/PlayerCamera.h"
#include "game/characters/PlayerInput.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/data/Utils.h"
#include "game/effects/EffectManager.h"

#include <algorithm>

namespace Stridewell {

using engine::Vec3;
using rookmarch::managers::DataManager;
using rookmarch::managers::EffectManager;
namespace math = engine::math;

namespace {

// The run in progress, or null (a tool scene, a test without one).
IRunContext* Run() { return IRunContext::Current(); }

// The boost flag as the motor reads it.
bool Boosting() {
    // Without a run nothing boosts, so obstacles kill.
    const IRunContext* run = Run();
    return run && run->IsBoostingRun();
}

Vec3 Flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }

// Normalised from `from` to `to`, then flattened (not normalised again).
Vec3 FlatDirection(const Vec3& from, const Vec3& to) { return Flat(math::SafeNormalize(to - from)); }

}  // namespace

PlayerController::PlayerController() { SetPlayerController(this); }

PlayerInput* PlayerController::_playerInput() const {
    const IRunContext* run = Run();
    return run ? run->RunPlayerInput() : nullptr;
}

PlayerCamera* PlayerController::_playerCamera() const {
    const IRunContext* run = Run();
    return run ? run->RunPlayerCamera() : nullptr;
}

void PlayerController::Init() { UpdateStats(); }

// armor is also what ReceiveDamage wears down, so a stat update during a fight sets it back to the
// full value.
void PlayerController::UpdateStats() {
    const DataManager* data = DataManager::Instance.Get();
    if (!data) return;  // a tool scene without progress keeps the constructor's numbers
    damage = data->GetAttackHero();
    armor = data->GetDefendHero();
}

void PlayerController::OnEnable() {
    DataManager* data = DataManager::Instance.Get();
    // The flag keeps a second enable from adding a second listener. Without a DataManager it stays
    // false, so a later enable tries again.
    if (!data || subscribed_) return;
    // Captures a Ref instead of the bare this, so the callback can find out that the component is
    // gone.
    statHandle_ = data->UpdateStatCallback.AddListener([self = engine::Ref<PlayerController>(this)] {
        if (PlayerController* p = self.Get()) p->UpdateStats();
    });
    subscribed_ = true;
}

void PlayerController::OnDisable() {
    if (subscribed_) {
        if (DataManager* data = DataManager::Instance.Get()) data->UpdateStatCallback.RemoveListener(statHandle_);
        // Cleared even when the DataManager no longer exists, so the next OnEnable subscribes
        // afresh.
        subscribed_ = false;
    }
    CheckRunAfterLeaving();
}

void PlayerController::CheckRunAfterLeaving() {
    // A member taken out of play other than by dying (its object or a parent switched off, or
    // destroyed) may have been the crowd's last fighter. Death decides the run itself, and a
    // scene that is going decides nothing.
    if (death || dying_ || gameObject()->scene()->isUnloading()) return;
    if (IRunContext* run = Run()) run->CheckLose();
}

void PlayerController::OnDestroy() {
    // Fighters are deactivated, not destroyed; one destroyed with its module must not stay listed.
    if (IRunContext* run = Run()) run->RemovePlayer(this);
    // Switched off for its teardown it was still listed, and counted; now it is gone.
    CheckRunAfterLeaving();
}

void PlayerController::Start() {
    onCastle = false;
    jumpTime = 0.0f;
    SetJump(false);
    death = false;
    // Enters the state it already has for the side effects: a member that starts in Run gets the
    // player texture and joins the run's list here.
    SetState(state);
}

void PlayerController::SetBodyTexture(bool player) {
    engine::Renderer* body = meshRenderer.Get();
    const DataManager* data = DataManager::Instance.Get();
    // With the renderer, the data or the configuration absent, the body keeps the texture it has.
    if (!body || !data || !data->gameConfig) return;
    const rookmarch::util::GameConfig& config = *data->gameConfig;
    body->material()->SetTexture(rookmarch::util::Utils::SHADER_BASE_MAP,
                                 player ? config.playerTexture : config.idleTexture);
}

// Only Run and Idle have side effects. The fighting and castle states change neither the texture
// nor the run's list, so a member stays listed while it fights.
void PlayerController::SetState(State _state) {
    state = _state;
    if (state == State::Run) {
        SetBodyTexture(true);
        if (IRunContext* run = Run()) run->AddPlayer(this);
    } else if (state == State::Idle) {
        SetBodyTexture(false);
    }
}

// Keeps this one opponent until it is told otherwise. CheckAttack ignores Attack_1, so in this
// state the member walks up and faces the enemy without starting the attack animation.
void PlayerController::SetAttack_1(Controller* enemy) {
    target = enemy;
    state = State::Attack_1;
}

// The enemy passed in is only a first value: GetMovementToTarget replaces it with the closest one
// on every update in this state.
void PlayerController::SetAttack_2(Controller* enemy) {
    target = enemy;
    state = State::Attack_2;
}

// ---- every frame -------------------------------------------------------------------------------

void PlayerController::OnCharacterUpdate() {
    // The input object is shared by the crowd; it is updated before this member reads camera or
    // movement values from it.
    if (PlayerInput* input = _playerInput()) input->UpdateInput();
    UpdateControlRotation();
    if (state == State::GoToCastle) {
        GoToCastle();
    } else {
        const bool fighting = state == State::Attack_1 || state == State::Attack_2;
        // Must come before CheckAttack and CheckStranded, because GetMovementToTarget picks the
        // target that both of them measure against.
        Move(fighting ? GetMovementToTarget() : GetMovementInput());
    }
    if (Character) Character->SetJumpInput(Jump());
    CheckAttack();
    CheckStranded();
    // The motor has already been given the jump for this frame. With frames of 0.06 s the sum goes
    // 0.06, 0.12, 0.18, 0.24, so the jump is held for four frames and dropped on the fourth, after
    // its use.
    if (Jump()) {
        jumpTime += engine::Time::deltaTime();
        if (jumpTime >= kJumpHoldSeconds) {
            SetJump(false);
            jumpTime = 0.0f;
        }
    }
    if (IRunContext* run = Run()) run->CheckCurrentPoint(transform()->position().z);
}

void PlayerController::UpdateControlRotation() {
    const PlayerInput* input = _playerInput();
    if (!Character || !input) return;
    const engine::Vec2 control = Character->GetControlRotation();
    const engine::Vec2 cam = input->CameraInput();
    // The vertical camera input is subtracted from the first angle and the horizontal one added to
    // the second: at sensitivity 3, an input of (2, 1) changes the control rotation by (-3, +6).
    Character->SetControlRotation({control.x - ControlRotationSensitivity * cam.y,
                                   control.y + ControlRotationSensitivity * cam.x});
}

Vec3 PlayerController::GetMovementInput() const {
    const PlayerInput* input = _playerInput();
    if (!input) return Vec3(0.0f);
    // Only the yaw is used, so looking up or down does not tilt the movement off the ground plane.
    const float yaw = Character ? Character->GetControlRotation().y : 0.0f;
    const engine::Vec2 m = input->MoveInput();
    // The whole crowd turns the one input by the same yaw, frame after frame: the last answer,
    // kept with the exact numbers it came from, serves the next member.
    struct Last {
        float yaw;
        engine::Vec2 m;
        Vec3 movement;
        bool set = false;
    };
    // One entry shared by all members. A member with another yaw or input replaces it, which costs
    // a new calculation but cannot return a wrong direction.
    static Last last;
    if (!last.set || !math::SameBits(last.yaw, yaw) || !math::SameBits(last.m, m)) {
        const engine::Quat q = math::AngleAxis(yaw, math::kUp);
        // The clamp keeps diagonals from being faster: an input of (1, 1) has length 1.41 and
        // comes out as about 0.71 on each axis.
        last = {yaw, m, math::ClampMagnitude(q * math::kForward * m.y + q * math::kRight * m.x, 1.0f), true};
    }
    return last.movement;
}

Vec3 PlayerController::GetMovementToTarget() {
    if (state == State::Attack_2) {
        // Chosen anew each frame, so the member moves on when another enemy becomes the closest;
        // without a run there is no opponent.
        const IRunContext* run = Run();
        target = run ? run->GetClosestEnemy(transform()->position()) : nullptr;
    }
    if (!target || !target->gameObject()->activeInHierarchy()) return Vec3(0.0f);
    const Vec3 self = transform()->position();
    const Vec3 other = target->transform()->position();
    // Near enough. The zero direction makes Move turn the member towards the target instead of
    // walking it.
    if (math::SqrMagnitude(other - self) < kStopRangeSqr) return Vec3(0.0f);
    // A height difference shortens the result and so slows the approach: a target 3 units away and
    // 4 up gives a length of 0.6, not 1.
    return FlatDirection(self, other);
}

// A zero direction stands still and faces the target if there is one. While boosting, z is forced
// to 1 even then, and after the input's clamp, so (0.6, 0, 0.8) becomes (0.6, 0, 1).
void PlayerController::Move(const Vec3& input) {
    Vec3 dir = input;
    if (Boosting()) dir.z = 1.0f;  // straight ahead while boosting; steering still counts
    if (!Character) return;
    Character->SetMovementInput(dir);
    if (math::SqrMagnitude(dir) > 0.0f) Character->OrientToTargetRotation(dir);
    else if (target) Character->OrientToTargetRotation(FlatDirection(transform()->position(), target->transform()->position()));
}

// Works on squared distances, so the limits are compared without a root: 4 units away gives 16,
// under 20, and attacks; 5 units gives 25 and does not.
void PlayerController::CheckAttack() {
    if (state != State::Attack_2) return;
    CharacterAnimator* anim = Anim();
    bool attacking = false;
    if (target) {
        const float d2 = math::SqrMagnitude(target->transform()->position() - transform()->position());
        if (d2 < kAttackRangeSqr) {
            if (anim) anim->BeginAttack();
            attacking = true;
        }
        if (d2 < kStopRangeSqr) Move(Vec3(0.0f));
    }
    // Also reached without a target, so the attack animation ends when the last opponent is gone.
    if (!attacking && anim) anim->EndAttack();
}

void PlayerController::CheckStranded() {
    // Only the castle battle steers a member without the player; with no opponent to go to it
    // waits, which is not being stranded.
    if (state != State::Attack_2 || !target) {
        // Forgetting the opponent makes the next one start with a fresh measurement as well as a
        // fresh clock.
        reachTarget_ = nullptr;
        noNearerFor_ = 0.0f;
        stranded_ = false;
        return;
    }
    const float d = math::Magnitude(target->transform()->position() - transform()->position());
    if (target != reachTarget_) {
        // Another opponent is nearest now: measure from here, the clock runs on.
        reachTarget_ = target;
        // The clock is left alone here because a member stuck between two enemies could otherwise
        // switch targets forever without counting as stranded.
        nearestReach_ = d;
    }
    // Progress is measured from the nearest point reached, not the last frame. From 10 units, 9.8
    // does not count and the clock runs on; 9.75 does, and becomes the new mark. Being within
    // attack range counts as well.
    if (d * d < kAttackRangeSqr || d <= nearestReach_ - kNearerStep) {
        nearestReach_ = d;
        noNearerFor_ = 0.0f;
        stranded_ = false;
        return;
    }
    noNearerFor_ += engine::Time::deltaTime();
    // The first test makes the run be asked once per stranding, not on every later frame. Progress
    // above clears the flag, and a new six seconds must pass.
    if (stranded_ || noNearerFor_ < kStrandedSeconds) return;
    stranded_ = true;
    // It may have been the last one the run was waiting for.
    if (IRunContext* run = Run()) run->CheckLose();
}

// Walks to the foot of the castle, then does the lift to the top in a single frame. onCastle makes
// that step happen once; afterwards the member is only held still.
void PlayerController::GoToCastle() {
    if (state == State::GoToCastle && !onCastle) {
        if (CharacterAnimator* anim = Anim()) anim->EndAttack();
        const IRunContext* run = Run();
        engine::Transform* down = run ? run->CastleDownPosition() : nullptr;
        if (!down) {
            Move(Vec3(0.0f));  // no castle to climb: stand and wait
            return;
        }
        const Vec3 self = transform()->position();
        if (math::SqrMagnitude(down->position() - self) >= 1.0f) {
            Move(FlatDirection(self, down->position()));
        } else {
            // The capsule goes off first, since the lift is written straight to the transform and
            // not walked.
            if (auto* capsule = GetComponent<engine::CharacterController>()) capsule->SetEnabled(false);
            // run needs no further test, because down can only have come from a run.
            if (engine::GameObject* king = run->CastleKing()) king->SetActive(true);
            if (engine::Transform* up = run->CastleUpPosition()) transform()->SetPosition(up->position());
            // Turns to face back down the track, against the direction in which boosting drives
            // the crowd.
            transform()->SetRotation(math::LookRotation(-math::kForward, math::kUp));
            Win();
            onCastle = true;
        }
    }
    if (onCastle) Move(Vec3(0.0f));
}

// ---- contacts ----------------------------------------------------------------------------------

void PlayerController::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* go = other.gameObject();
    if (state == State::Run) {
        // The join volume is a child of the recruit, so the character is looked up on the
        // collider's parent, not on the collider's own object.
        if (const engine::Transform* parent = other.transform()->parent()) {
            engine::GameObject* owner = parent->gameObject();
            const Controller* c = owner->CompareTag("Player") ? owner->GetComponent<Controller>() : nullptr;
            if (PlayerController* recruit = c ? c->AsPlayerController() : nullptr; recruit && recruit->state == State::Idle) {
                // Leaving Idle at once keeps a second member touching the same volume from
                // recruiting it again.
                recruit->SetState(State::Run);
                if (EffectManager* fx = EffectManager::Instance.Get()) {
                    fx->SpawnRecruitSound();
                    fx->SpawnRecruitEffect(recruit->transform()->position(), recruit->transform());
                }
            }
        }
        if (go->CompareTag("Obstacle")) {
            CheckObstacle(other);
        } else if (go->CompareTag("Boom")) {
            if (IExplodable* ball = go->GetComponent<IExplodable>()) ball->Explosion();
        }
    }
    // Cannot repeat the check above: that one needs Run, and neither a hit nor a death changes
    // state.
    if (idleDie && state == State::Idle && go->CompareTag("Obstacle")) CheckObstacle(other);
}

void PlayerController::CheckObstacle(engine::Collider& hit) {
    engine::GameObject* obstacle = hit.gameObject();
    if (!obstacle->CompareTag("Obstacle")) return;
    if (!Boosting()) {
        Death();
        return;
    }
    // Several members can hit the same obstacle in one step; the first switches it off, and the
    // rest stop here without a second effect or sound.
    if (!obstacle->activeInHierarchy()) return;
    obstacle->SetActive(false);
    const Vec3 p = obstacle->transform()->position();
    if (EffectManager* fx = EffectManager::Instance.Get()) {
        fx->SpawnObstacleEffect({p.x, kObstacleEffectHeight, p.z});
        fx->SpawnObstacleSound(p);
    }
}

void PlayerController::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    engine::GameObject* go = hit.gameObject;
    if (!go) return;
    EffectManager* fx = EffectManager::Instance.Get();
    const Vec3 self = transform()->position();
    // A pad touched again while the jump is still held does not restart its timer.
    if (go->CompareTag("Jump") && !Jump()) {
        jumpTime = 0.0f;
        SetJump(true);
        if (fx) fx->SpawnJumpSound(self);
    } else if (go->CompareTag("Key") && go->activeInHierarchy()) {
        // A key several members bump in one step is taken by the first; it is gone for the rest.
        if (DataManager* data = DataManager::Instance.Get()) data->AddKey();
        go->SetActive(false);
        if (IRunContext* run = Run()) run->UpdateKeys();
        if (fx) fx->SpawnKeySound(self);
    }
    // The gates are recognised by name, apart from the tag tests above. Each is switched off once
    // touched, so the rest of the crowd does not trigger it again.
    if (go->name() == "BeginBoosting") {
        if (IRunContext* run = Run()) run->SetBoostingRun(true);
        go->SetActive(false);
        if (fx) fx->SpawnBoostSound();
    } else if (go->name() == "EndBoosting") {
        if (IRunContext* run = Run()) run->SetBoostingRun(false);
        go->SetActive(false);
    }
}

// ---- damage and the end --------------------------------------------------------------------------

void PlayerController::Death() {
    if (death) return;
    // Raised before the object is switched off, because OnDisable leads to CheckRunAfterLeaving
    // while death is still false. The run is then asked once, at the end, when this member is off
    // the list and inactive.
    dying_ = true;
    IRunContext* run = Run();
    if (run) run->RemovePlayer(this);
    // The player feels the crowd shrink, while the vibration switch is on.
    if (DataManager* data = DataManager::Instance.Get(); data && data->IsOnVibration()) engine::Vibration::Pulse();
    const Vec3 p = transform()->position();
    if (EffectManager* fx = EffectManager::Instance.Get()) {
        fx->SpawnPlayerBloodEffect(p);
        fx->SpawnDeathSound(p);
        fx->SpawnMemberLostSound();
    }
    gameObject()->SetActive(false);
    death = true;
    if (run) run->CheckLose();
}

void PlayerController::ReceiveDamage(int d) {
    if (death) return;
    if (EffectManager* fx = EffectManager::Instance.Get()) fx->SpawnHitSound(transform()->position());
    // Armor serves as the remaining health and stops at zero: with 5 armor, a hit of 3 leaves 2
    // and the next one kills.
    armor = std::max(0, armor - d);
    if (armor == 0) Death();
}

// Deals this member's damage to its current opponent; damage to the member itself comes in through
// ReceiveDamage.
void PlayerController::TakeDamage() {
    if (target) target->ReceiveDamage(damage);
}

void PlayerController::Win() {
    if (CharacterAnimator* anim = Anim()) anim->Win();
}

}  // namespace Stridewell

// Only the three tuning and scene fields are registered; target, onCastle, jumpTime and the
// private counters are set while the game runs.
ENGINE_REGISTER_COMPONENT(Stridewell::PlayerController, "Stridewell.PlayerController", Stridewell::Controller) {
    using P = Stridewell::PlayerController;
    t.Field("idleDie", &P::idleDie);
    t.Field("ControlRotationSensitivity", &P::ControlRotationSensitivity);
    t.Field("meshRenderer", &P::meshRenderer);
}
