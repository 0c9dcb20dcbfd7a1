#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/gameplay/ICastleArea.h"

#include <vector>

namespace engine {
class AudioSource;
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace rookmarch::managers {
class GameplayManager;
}

namespace rookmarch::controller {

class BossController;

// The castle at the end of a run track. Sits on the castle module's trigger volume: the crowd
// entering it switches steering off, opens the gate and starts the final battle against the
// garrison (whose size carries over between attempts) or the boss placed when the level loaded.
// Holds the points of the winner's climb and the king, and plays the win sounds and effects.
class CastleArea : public engine::Behaviour, public managers::ICastleArea {
public:
    static constexpr float kGateOpenZ = -1.5f;       // the gate's local z once open
    static constexpr float kGateSeconds = 1.0f;
    static constexpr float kWinEffectInterval = 0.2f;
    static constexpr const char* kEnemyPoolKey = "Enemy";

    bool isBossMap = false;  // from the level data, on the first frame
    std::vector<engine::Ref<engine::ParticleSystem>> winEffects;  // shown one after another on a win
    std::vector<engine::Ref<engine::AudioSource>> winSounds;      // all started at once on a win
    std::vector<engine::Ref<engine::Transform>> spawnPositions;   // garrison spots, used in order
    std::vector<engine::Ref<engine::Transform>> bossPositions;    // the boss stands on one of them
    engine::Ref<engine::Transform> castleGate;
    engine::Ref<engine::Transform> characterParent;  // parent of the garrison and the boss
    engine::Ref<engine::Transform> downPosition;     // foot of the castle
    engine::Ref<engine::Transform> upPosition;       // top of the castle
    engine::Ref<engine::Transform> camAttack;        // camera anchors for designers; nothing reads them
    engine::Ref<engine::Transform> camEndgame;
    engine::Ref<engine::GameObject> king;            // inactive until the winner stands on top
    bool inCastle = false;
    bool started = false;
    std::vector<engine::Ref<engine::GameObject>> enemies;  // every garrison member and boss spawned
    engine::Ref<BossController> bossController;

    void OpenCastle();
    void StartBattle();
    void StartBossBattle();
    void SpawnEnemy(int posIndex);
    void SpawnBoss(int id);

    // ICastleArea
    engine::Transform* CastleTransform() const override { return transform(); }
    engine::Transform* DownPosition() const override { return downPosition.Get(); }
    engine::Transform* UpPosition() const override { return upPosition.Get(); }
    engine::GameObject* King() const override { return king.Get(); }
    void PlayEffectWin() override;
    void UpdateRemainEnemiesCount() override;
    void CheckData(const std::string& file) const override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Coroutine playeffectwin();
    void TweenGate(bool startBattleAfter);
    void DropStragglers(managers::GameplayManager& gm) const;
    // Throws engine::DataError when the king's way out runs through the winner on the top.
    void CheckKingPath(const std::string& file, const std::string& where) const;
};

}  // namespace rookmarch::controller
