#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/effects/ICharacterEffects.h"
#include "game/effects/Effect.h"
#include "game/effects/Sound.h"

#include <string_view>
#include <vector>

namespace engine { class Transform; }

namespace rookmarch::managers {

// Every particle burst and one-shot sound of the game goes through here: a ready object comes
// from the pool (or a copy of the template), is placed and started, and returns to the pool by
// itself. Also drives the crowd's running loop and keeps clashes from stacking hit and death sounds.
//
// Long-lived: the first manager registers and survives scene loads with its pooled children.
// The registered one is also where the fighters' motors send their landing and footstep dust.
class EffectManager : public engine::Behaviour, public Stridewell::ICharacterEffects {
public:
    static engine::Ref<EffectManager> Instance;

    // Effect templates (roots carry an Effect).
    engine::Ref<controller::Effect> playerBloodEffect;
    engine::Ref<controller::Effect> enemyBloodEffect;
    engine::Ref<controller::Effect> explosionEffect;
    engine::Ref<controller::Effect> upgradeEffect;
    engine::Ref<controller::Effect> upgradeCharacterEffect;
    engine::Ref<controller::Effect> obstacleEffect;
    engine::Ref<controller::Effect> fireEffect;
    engine::Ref<controller::Effect> jumpEffect;
    engine::Ref<controller::Effect> footStepEffect;
    engine::Ref<controller::Effect> recruitEffect;  // a recruit joins: a puff and a rising "+1"
    engine::Ref<controller::Effect> gateEffect;     // the castle gate has opened: dust and a shake
    // Sources in the scene; keep them under the manager so they live as long as it does.
    engine::Ref<engine::AudioSource> runningSource;
    engine::Ref<engine::AudioSource> jumpSource;
    // The music loop; it plays from the first scene on and only its volume follows the switch,
    // so turning sound back on resumes the tune where it is.
    engine::Ref<engine::AudioSource> musicSource;
    float musicVolume = 0.35f;  // [0, 1] under the one-shot sounds, which play at full volume
    // Carrier template of one-shot sounds.
    engine::Ref<controller::Sound> soundPrefab;
    // Clips.
    engine::AudioClipPtr death;
    engine::AudioClipPtr upgrade;
    engine::AudioClipPtr obstacle;
    engine::AudioClipPtr openBox;
    engine::AudioClipPtr keyCollected;
    std::vector<engine::AudioClipPtr> explosions;
    std::vector<engine::AudioClipPtr> fires;
    std::vector<engine::AudioClipPtr> hits;
    // Feedback clips, each optional: an unset one stays silent.
    engine::AudioClipPtr recruit;      // an idle character joins the crowd
    engine::AudioClipPtr boost;        // the crowd runs through a boost gate
    engine::AudioClipPtr memberLost;   // a crowd member dies
    engine::AudioClipPtr winStinger;   // the end-of-run screen after a win
    engine::AudioClipPtr loseStinger;  // the end-of-run screen after a loss
    engine::AudioClipPtr needleTick;   // the end screen's needle enters another sector
    engine::AudioClipPtr uiClick;      // any button pressed
    engine::AudioClipPtr coinTick;  // one step of a reward's count-up

    // Pool keys, one per effect kind.
    static constexpr std::string_view kPlayerBloodKey = "Player_blood_fx";
    static constexpr std::string_view kEnemyBloodKey = "Enemy_blood_fx";
    static constexpr std::string_view kExplosionKey = "Explosion_fx";
    static constexpr std::string_view kUpgradeKey = "Upgrade_fx";
    static constexpr std::string_view kUpgradeCharacterKey = "Upgrade_character_fx";
    static constexpr std::string_view kObstacleKey = "Obstacle_fx";
    static constexpr std::string_view kFireKey = "Fire_fx";
    static constexpr std::string_view kJumpKey = "Jump_fx";
    static constexpr std::string_view kStepKey = "step_fx";
    static constexpr std::string_view kRecruitKey = "Recruit_fx";
    static constexpr std::string_view kGateKey = "Gate_fx";

    // Seconds a one-shot carrier stays out.
    static constexpr float kSoundTime = 3.0f;
    // A count-up ticks many times a second; its short carriers keep the pool small.
    static constexpr float kTickTime = 0.4f;

    // Effects, at world positions.
    void SpawnPlayerBloodEffect(const engine::Vec3& pos);
    void SpawnEnemyBloodEffect(const engine::Vec3& pos);
    void SpawnExplosionEffect(const engine::Vec3& pos);
    void SpawnUpgradeEffect(const engine::Vec3& pos, engine::Transform* parent);
    void SpawnUpgradeCharacterEffect(const engine::Vec3& pos);
    void SpawnObstacleEffect(const engine::Vec3& pos);
    void SpawnFireEffect(const engine::Vec3& pos, const engine::Quat& rot);
    void SpawnJumpEffect(const engine::Vec3& pos) override;
    void SpawnFootStepEffect(const engine::Vec3& pos) override;
    // At the recruit's feet; its "+1" rises from the recruit as it runs on.
    void SpawnRecruitEffect(const engine::Vec3& pos, engine::Transform* recruit);
    void SpawnGateEffect(const engine::Vec3& pos);     // at the gate's foot

    // Sounds; each does nothing while "SOUND" is off.
    void SpawnHitSound(const engine::Vec3& pos);
    void SpawnDeathSound(const engine::Vec3& pos);
    void SpawnExplosionsSound(const engine::Vec3& pos);
    void SpawnFireSound(const engine::Vec3& pos);
    void SpawnKeySound(const engine::Vec3& pos);
    void SpawnOpenBoxSound(const engine::Vec3& pos);
    void SpawnObstacleSound(const engine::Vec3& pos);
    void SpawnUpgradeSound();
    void SpawnJumpSound(const engine::Vec3& pos);
    // Feedback heard as the player's own, not placed in the world (2D). Recruits and losses come
    // in clusters; within kFeedbackGap of the last one they stay silent so a wave does not stack.
    void SpawnRecruitSound();
    void SpawnBoostSound();
    void SpawnMemberLostSound();
    void SpawnWinStinger();
    void SpawnLoseStinger();
    void SpawnNeedleTick();
    void SpawnClickSound();
    static constexpr float kFeedbackGap = 0.06f;
    // Seconds for the music to follow the switch (to within a few per cent).
    static constexpr float kMusicFadeTime = 0.15f;
    void SpawnCoinTickSound();  // 2D

    // Makes, ahead of a battle, as many sound carriers as the hit and death throttles can have
    // playing at once (stored in the pool), so a long battle creates none mid-fight. Counts the
    // carriers made before; does nothing with sound off or once that many exist.
    void WarmBattleSounds();

    // The running loop, once per frame of a run scene: one of the two, never both.
    void TurnOnRunning();
    void TurnOffRunning();

    // The "SOUND" flag of the prefs store (on when absent).
    static bool IsSoundOn();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    controller::Effect* SpawnEffect(std::string_view name, const engine::Ref<controller::Effect>& effectPrefab,
                                    const engine::Vec3& pos, engine::Transform* parent, const engine::Quat* rot,
                                    const char* field);
    controller::Sound* MakeCarrier();  // a new one under this manager, active
    controller::Sound* SpawnSound(const engine::AudioClipPtr& clip, const engine::Vec3& pos, float time,
                                  float spatialBlend);
    const engine::AudioClipPtr& RandomClip(const std::vector<engine::AudioClipPtr>& clips, const char* field) const;
    engine::AudioSource& RequireSource(const engine::Ref<engine::AudioSource>& source, const char* field) const;
    void AdvanceThrottles(float dt);
    void SpawnFlat(const engine::AudioClipPtr& clip);  // 2D, through the switch
    void SpawnFeedback(const engine::AudioClipPtr& clip, float& lastTime);

    float m_time = 0.0f;            // since the last hit sound
    float m_random_time = 0.0f;     // gap before the next hit sound
    float m_time_2 = 0.0f;          // since the last death sound
    float m_random_time_2 = 0.0f;   // gap before the next death sound
    // Engine time of the last recruit and lost-member sounds. The long-lived manager meets a
    // restarted clock in tests; a time ahead of now never holds a sound back.
    float lastRecruit_ = -1.0f;
    float lastLost_ = -1.0f;
    int carriersMade_ = 0;  // sound carriers this manager has made (they live under it)
};

}  // namespace rookmarch::managers
