#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/characters/Controller.h"

namespace engine {
class Collider;
class Renderer;
}  // namespace engine

namespace Stridewell {

class PlayerCamera;
class PlayerInput;

// Every character that is, or may become, one of the player's crowd. Idle recruits wait on the
// track; a running member recruits one by brushing its join volume. Running members all obey the
// one shared touch input; they die on obstacles unless the crowd is boosting, pick up keys, ride
// jump pads and boost gates, fight in the castle and, for the first of them, climb it after a win.
class PlayerController : public Controller {
public:
    static constexpr float kJumpHoldSeconds = 0.2f;
    static constexpr float kAttackRangeSqr = 20.0f;  // attack animation within about 4.47 units
    static constexpr float kStopRangeSqr = 1.0f;     // stand and face the target within 1 unit
    static constexpr float kObstacleEffectHeight = 2.6f;
    // A member in the castle battle that has come no nearer the fight (by kNearerStep) for this
    // long, nor stood within reach of a blow, is stranded (behind a tent, against a wall): it no
    // longer keeps a run alive that its fighting members have lost.
    static constexpr float kStrandedSeconds = 6.0f;
    static constexpr float kNearerStep = 0.25f;

    bool idleDie = false;                   // dies on obstacles while still idle
    float ControlRotationSensitivity = 3.0f;
    engine::Ref<engine::Renderer> meshRenderer;  // the body whose base map shows idle or player colours
    Controller* target = nullptr;           // the current opponent
    bool onCastle = false;                  // lifted onto the castle after a win
    float jumpTime = 0.0f;                  // seconds since Jump was raised

    PlayerController();

    // Out of the fight for good unless it gets nearer again; see kStrandedSeconds.
    bool stranded() const { return stranded_; }

    // The run's touch input and camera, through the run (null without one).
    PlayerInput* _playerInput() const;
    PlayerCamera* _playerCamera() const;

    void SetState(State _state);
    void UpdateStats();
    void SetAttack_1(Controller* enemy);
    void SetAttack_2(Controller* enemy);
    void Move(const engine::Vec3& dir);
    void CheckObstacle(engine::Collider& hit);

    void Init() override;
    void OnCharacterUpdate() override;
    void OnCharacterFixedUpdate() override {}
    void Death() override;
    void ReceiveDamage(int d) override;
    void Attack() override {}
    void TakeDamage() override;
    void Win() override;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

private:
    engine::Vec3 GetMovementInput() const;
    engine::Vec3 GetMovementToTarget();
    void CheckAttack();
    void GoToCastle();
    void UpdateControlRotation();
    void SetBodyTexture(bool player);
    void CheckStranded();
    void CheckRunAfterLeaving();

    int statHandle_ = 0;
    bool subscribed_ = false;
    bool dying_ = false;                // inside Death(), which decides the run itself
    const Controller* reachTarget_ = nullptr;  // the opponent nearestReach_ was measured to
    float nearestReach_ = 0.0f;         // nearest it has come to that opponent
    float noNearerFor_ = 0.0f;          // seconds without coming kNearerStep nearer
    bool stranded_ = false;
};

}  // namespace Stridewell
