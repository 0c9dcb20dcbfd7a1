/*
 * Spawns the game's particle effects and sounds from pools and steers the music, running and jump
 * sources. An effect is taken from the pool by name, or copied from its template, then placed,
 * switched on and given a lifetime after which it returns itself under the same name. Sounds ride
 * on pooled carriers that are keyed by type, and the sound methods do nothing while the sound
 * setting is off. Hit and death sounds are also spaced by clocks that advance only in the two
 * running methods, so one of those has to be called each frame.
 */
#include "game/effects/EffectManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "game/data/PrefsKeys.h"
#include "game/effects/FloatingText.h"
#include "game/effects/ObjectPool.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <typeindex>

namespace rookmarch::managers {

using controller::Effect;
using controller::Sound;

ENGINE_REGISTER_COMPONENT(EffectManager, "rookmarch.managers.EffectManager", engine::Behaviour) {
    t.Field("playerBloodEffect", &EffectManager::playerBloodEffect);
    t.Field("enemyBloodEffect", &EffectManager::enemyBloodEffect);
    t.Field("explosionEffect", &EffectManager::explosionEffect);
    t.Field("upgradeEffect", &EffectManager::upgradeEffect);
    t.Field("upgradeCharacterEffect", &EffectManager::upgradeCharacterEffect);
    t.Field("obstacleEffect", &EffectManager::obstacleEffect);
    t.Field("fireEffect", &EffectManager::fireEffect);
    t.Field("jumpEffect", &EffectManager::jumpEffect);
    t.Field("footStepEffect", &EffectManager::footStepEffect);
    t.Field("recruitEffect", &EffectManager::recruitEffect);
    t.Field("gateEffect", &EffectManager::gateEffect);
    t.Field("runningSource", &EffectManager::runningSource);
    t.Field("jumpSource", &EffectManager::jumpSource);
    t.Field("musicSource", &EffectManager::musicSource);
    t.Field("musicVolume", &EffectManager::musicVolume, engine::FieldRange::Between(0.0f, 1.0f));
    t.Field("soundPrefab", &EffectManager::soundPrefab);
    t.Field("death", &EffectManager::death);
    t.Field("upgrade", &EffectManager::upgrade);
    t.Field("obstacle", &EffectManager::obstacle);
    t.Field("openBox", &EffectManager::openBox);
    t.Field("keyCollected", &EffectManager::keyCollected);
    t.Field("explosions", &EffectManager::explosions);
    t.Field("fires", &EffectManager::fires);
    t.Field("hits", &EffectManager::hits);
    t.Field("recruit", &EffectManager::recruit);
    t.Field("boost", &EffectManager::boost);
    t.Field("memberLost", &EffectManager::memberLost);
    t.Field("winStinger", &EffectManager::winStinger);
    t.Field("loseStinger", &EffectManager::loseStinger);
    t.Field("needleTick", &EffectManager::needleTick);
    t.Field("uiClick", &EffectManager::uiClick);
    t.Field("coinTick", &EffectManager::coinTick);
    t.Method("SpawnUpgradeSound", &EffectManager::SpawnUpgradeSound);
}

engine::Ref<EffectManager> EffectManager::Instance;

namespace {

constexpr float kBloodHeight = 1.6f;
constexpr float kUpgradeCharacterHeight = 1.617f;
constexpr float kHitGapMin = 0.1f, kHitGapMax = 0.35f;
constexpr float kDeathGapMin = 0.1f, kDeathGapMax = 0.2f;
constexpr float kRunningFade = 15.0f;  // per second of frame time

// Replaces the height instead of adding to it: (3, 0.5, 7) at 1.6 becomes (3, 1.6, 7), whatever
// ground the caller stands on.
engine::Vec3 AtHeight(engine::Vec3 pos, float height) {
    pos.y = height;
    return pos;
}

}  // namespace

void EffectManager::Awake() {
    // The first manager wins. A later one returns before it can replace Instance, outlive its
    // scene or receive the characters' effects.
    if (Instance) return;
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    Stridewell::ICharacterEffects::SetCurrent(this);
}

// The music follows the switch every frame, on real time: a paused game keeps its tune.
void EffectManager::Update() {
    engine::AudioSource* music = musicSource.Get();
    if (!music) return;
    const float target = IsSoundOn() ? musicVolume : 0.0f;
    // Three time constants in the fade time: within 5 % of the target by then.
    const float k = std::min(engine::Time::unscaledDeltaTime() * 3.0f / kMusicFadeTime, 1.0f);
    // Moves a share of the remaining distance, so the fade starts fast and slows down. The cap of
    // 1 on that share keeps a long frame from overshooting the target.
    music->volume += (target - music->volume) * k;
    // The approach alone would only creep towards the target; the last thousandth is closed in one
    // step.
    if (std::abs(target - music->volume) < 1e-3f) music->volume = target;
}

void EffectManager::OnDestroy() {
    // Both pointers are cleared only if they still name this object, so destroying a surplus
    // manager, or one a recorder has replaced, leaves them alone.
    if (Stridewell::ICharacterEffects::Current() == this) Stridewell::ICharacterEffects::SetCurrent(nullptr);
    if (Instance == this) Instance.Reset();
}

// A setting that was never stored counts as on, and any value other than 1 as off. It is read on
// each call, so a change takes effect at the next sound or frame.
bool EffectManager::IsSoundOn() { return engine::Prefs::Instance().GetInt(PrefsKeys::kSound, 1) == 1; }

// ---- effects ----

Effect* EffectManager::SpawnEffect(std::string_view name, const engine::Ref<Effect>& effectPrefab,
                                   const engine::Vec3& pos, engine::Transform* parent, const engine::Quat* rot,
                                   const char* field) {
    // The name must be the one given to StartLifetime below, as the effect goes back to the pool
    // under that key. A template is needed only when the pool has nothing to give.
    Effect* effect = ObjectPool::Get<Effect>(name);
    if (!effect) {
        const Effect* prefab = effectPrefab.Get();
        if (!prefab) throw std::logic_error(std::string("EffectManager.") + field + " is not set");
        effect = engine::Instantiate(prefab, parent ? parent : transform());
        if (!effect) throw std::logic_error(std::string("EffectManager.") + field + ": the template has no Effect");
    }
    engine::Transform* t = effect->transform();
    // Local values stay as the template made them, whichever parent the effect had before.
    if (parent) t->SetParent(parent, false);
    // The world position is set after the parent, since joining a parent with local values kept
    // would move the effect. With no parent given, a pooled effect stays under the one it has.
    t->SetPosition(pos);
    // Without a given rotation the template's is put back, so a reused effect does not keep the
    // turn from an earlier spawn.
    if (rot) t->SetRotation(*rot);
    else t->SetLocalRotation(effect->templateRotation());
    // Must come before StartLifetime, which returns at once on an inactive object; the effect
    // would then never be put back in the pool.
    effect->gameObject()->SetActive(true);
    effect->StartLifetime(name);
    return effect;
}

void EffectManager::SpawnPlayerBloodEffect(const engine::Vec3& pos) {
    SpawnEffect(kPlayerBloodKey, playerBloodEffect, AtHeight(pos, kBloodHeight), nullptr, nullptr,
                "playerBloodEffect");
}

void EffectManager::SpawnEnemyBloodEffect(const engine::Vec3& pos) {
    SpawnEffect(kEnemyBloodKey, enemyBloodEffect, AtHeight(pos, kBloodHeight), nullptr, nullptr, "enemyBloodEffect");
}

void EffectManager::SpawnExplosionEffect(const engine::Vec3& pos) {
    SpawnEffect(kExplosionKey, explosionEffect, pos, nullptr, nullptr, "explosionEffect");
}

// The one effect spawned under a caller's parent, so it moves along with that object. Being
// switched off with it cancels the pending return to the pool.
void EffectManager::SpawnUpgradeEffect(const engine::Vec3& pos, engine::Transform* parent) {
    SpawnEffect(kUpgradeKey, upgradeEffect, pos, parent, nullptr, "upgradeEffect");
}

void EffectManager::SpawnUpgradeCharacterEffect(const engine::Vec3& pos) {
    SpawnEffect(kUpgradeCharacterKey, upgradeCharacterEffect, AtHeight(pos, kUpgradeCharacterHeight), nullptr,
                nullptr, "upgradeCharacterEffect");
}

void EffectManager::SpawnObstacleEffect(const engine::Vec3& pos) {
    SpawnEffect(kObstacleKey, obstacleEffect, pos, nullptr, nullptr, "obstacleEffect");
}

// The one effect that takes its rotation from the caller, in world space.
void EffectManager::SpawnFireEffect(const engine::Vec3& pos, const engine::Quat& rot) {
    SpawnEffect(kFireKey, fireEffect, pos, nullptr, &rot, "fireEffect");
}

void EffectManager::SpawnJumpEffect(const engine::Vec3& pos) {
    SpawnEffect(kJumpKey, jumpEffect, pos, nullptr, nullptr, "jumpEffect");
}

void EffectManager::SpawnFootStepEffect(const engine::Vec3& pos) {
    SpawnEffect(kStepKey, footStepEffect, pos, nullptr, nullptr, "footStepEffect");
}

void EffectManager::SpawnRecruitEffect(const engine::Vec3& pos, engine::Transform* recruit) {
    Effect* effect = SpawnEffect(kRecruitKey, recruitEffect, pos, nullptr, nullptr, "recruitEffect");
    // The label is pointed at its recruit on every spawn, because a reused effect may still follow
    // the last one. An effect without a label is left as it is.
    if (auto* label = effect->gameObject()->GetComponentInChildren<controller::FloatingText>()) label->Follow(recruit);
}

void EffectManager::SpawnGateEffect(const engine::Vec3& pos) {
    SpawnEffect(kGateKey, gateEffect, pos, nullptr, nullptr, "gateEffect");
}

// ---- sounds ----

Sound* EffectManager::SpawnSound(const engine::AudioClipPtr& clip, const engine::Vec3& pos, float time,
                                 float spatialBlend) {
    // Every clip shares one pool of carriers, since the clip, time and blend are given anew on
    // each Play.
    Sound* sound = ObjectPool::Get<Sound>();
    if (!sound) sound = MakeCarrier();
    sound->transform()->SetPosition(pos);
    sound->gameObject()->SetActive(true);
    sound->Play(clip, time, spatialBlend);
    return sound;
}

Sound* EffectManager::MakeCarrier() {
    const Sound* prefab = soundPrefab.Get();
    if (!prefab) throw std::logic_error("EffectManager.soundPrefab is not set");
    Sound* sound = engine::Instantiate(prefab, transform());
    if (!sound) throw std::logic_error("EffectManager.soundPrefab: the template has no Sound");
    // Counts carriers ever made, here and while warming, and never goes down; WarmBattleSounds
    // compares against it.
    ++carriersMade_;
    return sound;
}

void EffectManager::WarmBattleSounds() {
    // With sound off no carriers are made ahead; SpawnSound makes them on demand if the setting
    // changes later.
    if (!IsSoundOn()) return;
    // Each throttle starts a sound at most every gap-min seconds and each plays kSoundTime; one
    // more each, as a carrier due back the frame a new sound starts may return after it is asked.
    const int most = static_cast<int>(std::ceil(kSoundTime / kHitGapMin)) + 1 +
                     static_cast<int>(std::ceil(kSoundTime / kDeathGapMin)) + 1;
    // Were kSoundTime 2 s, each throttle would need ceil(2 / 0.1) + 1 = 21 carriers, 42 in all.
    // Carriers that already exist count towards that, so a second call adds none.
    while (carriersMade_ < most) {
        Sound* sound = MakeCarrier();
        // Stored switched off, as SpawnSound switches a carrier on when it takes one out.
        sound->gameObject()->SetActive(false);
        ObjectPool::Set(std::type_index(typeid(Sound)), sound);
    }
}

const engine::AudioClipPtr& EffectManager::RandomClip(const std::vector<engine::AudioClipPtr>& clips,
                                                      const char* field) const {
    // Checked before the draw, which would have no valid index in an empty list. Callers test the
    // sound setting first, so an empty list throws only while sound is on.
    if (clips.empty()) throw std::out_of_range(std::string("EffectManager.") + field + " holds no clip");
    return clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

engine::AudioSource& EffectManager::RequireSource(const engine::Ref<engine::AudioSource>& source,
                                                  const char* field) const {
    engine::AudioSource* s = source.Get();
    if (!s) throw std::logic_error(std::string("EffectManager.") + field + " is not set");
    return *s;
}

void EffectManager::SpawnHitSound(const engine::Vec3& pos) {
    if (!IsSoundOn()) return;
    // A hit inside the gap is dropped, not queued. After a draw of 0.25 s, hits at 0.1 s and 0.2 s
    // stay silent and one at 0.3 s plays.
    if (m_time < m_random_time) return;
    SpawnSound(RandomClip(hits, "hits"), pos, kSoundTime, 1.0f);
    // The clock and the gap are renewed only when a sound was started, so dropped hits do not push
    // the next one back. The fresh random gap keeps a long fight from ticking evenly.
    m_time = 0.0f;
    m_random_time = engine::Random::Range(kHitGapMin, kHitGapMax);
}

void EffectManager::SpawnDeathSound(const engine::Vec3& pos) {
    if (!IsSoundOn()) return;
    // Deaths keep their own clock and gap, so a burst of hits cannot silence them.
    if (m_time_2 < m_random_time_2) return;
    SpawnSound(death, pos, kSoundTime, 1.0f);
    m_time_2 = 0.0f;
    m_random_time_2 = engine::Random::Range(kDeathGapMin, kDeathGapMax);
}

void EffectManager::SpawnExplosionsSound(const engine::Vec3& pos) {
    if (!IsSoundOn()) return;
    SpawnSound(RandomClip(explosions, "explosions"), pos, kSoundTime, 1.0f);
}

void EffectManager::SpawnFireSound(const engine::Vec3& pos) {
    if (!IsSoundOn()) return;
    SpawnSound(RandomClip(fires, "fires"), pos, kSoundTime, 1.0f);
}

void EffectManager::SpawnKeySound(const engine::Vec3& pos) {
    if (!IsSoundOn()) return;
    SpawnSound(keyCollected, pos, kSoundTime, 1.0f);
}

void EffectManager::SpawnOpenBoxSound(const engine::Vec3& pos) {
    if (!IsSoundOn()) return;
    SpawnSound(openBox, pos, kSoundTime, 1.0f);
}

void EffectManager::SpawnObstacleSound(const engine::Vec3& pos) {
    if (!IsSoundOn()) return;
    SpawnSound(obstacle, pos, kSoundTime, 1.0f);
}

void EffectManager::SpawnUpgradeSound() {
    if (!IsSoundOn()) return;
    // A blend of 0 makes the sound flat, so the zero position does not matter.
    SpawnSound(upgrade, engine::Vec3(0.0f), kSoundTime, 0.0f);
}

void EffectManager::SpawnJumpSound(const engine::Vec3& /*pos*/) {
    if (!IsSoundOn()) return;
    engine::AudioSource& source = RequireSource(jumpSource, "jumpSource");
    // All jumps share this one source. A jump during the sound does not restart it, so a crowd
    // leaping together is heard once.
    if (!source.isPlaying()) source.Play();
}

// ---- feedback ----

void EffectManager::SpawnFlat(const engine::AudioClipPtr& clip) {
    // A clip left unset is simply not played, so these sounds are optional.
    if (!clip || !IsSoundOn()) return;
    SpawnSound(clip, engine::Vec3(0.0f), kSoundTime, 0.0f);
}

void EffectManager::SpawnFeedback(const engine::AudioClipPtr& clip, float& lastTime) {
    if (!clip || !IsSoundOn()) return;
    const float now = engine::Time::time();
    // The first test covers a clock that has gone back. With a last time of 50 and a current time
    // of 2, the difference of -48 would otherwise count as inside the gap and mute the sound until
    // the clock caught up.
    if (now >= lastTime && now - lastTime < kFeedbackGap) return;
    // Written through the reference, so each caller keeps its own stamp and a run of recruits does
    // not mute a loss.
    lastTime = now;
    SpawnFlat(clip);
}

void EffectManager::SpawnRecruitSound() { SpawnFeedback(recruit, lastRecruit_); }
void EffectManager::SpawnMemberLostSound() { SpawnFeedback(memberLost, lastLost_); }
void EffectManager::SpawnBoostSound() { SpawnFlat(boost); }
void EffectManager::SpawnWinStinger() { SpawnFlat(winStinger); }
void EffectManager::SpawnLoseStinger() { SpawnFlat(loseStinger); }
void EffectManager::SpawnNeedleTick() { SpawnFlat(needleTick); }
void EffectManager::SpawnClickSound() { SpawnFlat(uiClick); }

void EffectManager::SpawnCoinTickSound() {
    if (!IsSoundOn()) return;
    // No gap is kept between ticks: each call starts a carrier of its own, held for kTickTime.
    SpawnSound(coinTick, engine::Vec3(0.0f), kTickTime, 0.0f);
}

// ---- running loop ----

void EffectManager::AdvanceThrottles(float dt) {
    // The only place the hit and death clocks move forward. Both running methods call it, so
    // exactly one of them should run per frame; calling both would count the frame twice and halve
    // the gaps.
    m_time += dt;
    m_time_2 += dt;
}

void EffectManager::TurnOnRunning() {
    const float dt = engine::Time::deltaTime();
    AdvanceThrottles(dt);
    engine::AudioSource& source = RequireSource(runningSource, "runningSource");
    // At 60 frames a second the share is 15 / 60 = 0.25, so from silence the volume goes 0.25,
    // then about 0.44. Frames longer than 1/15 s reach full volume at once.
    if (IsSoundOn()) source.volume += (1.0f - source.volume) * std::min(dt * kRunningFade, 1.0f);
    else source.volume = 0.0f;
}

void EffectManager::TurnOffRunning() {
    const float dt = engine::Time::deltaTime();
    AdvanceThrottles(dt);
    engine::AudioSource& source = RequireSource(runningSource, "runningSource");
    // The loop is faded down but not stopped, so TurnOnRunning only has to raise the volume again.
    source.volume += (0.0f - source.volume) * std::min(dt * kRunningFade, 1.0f);
}

}  // namespace rookmarch::managers
