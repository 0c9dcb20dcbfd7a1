/*
 * Drives the effect manager on a stepped clock and checks where each burst or sound appears, when
 * it returns to its pool and which pooled object goes out next. A request takes an object from the
 * pool or adds one under the manager; the object's own routine switches it off and stores it when
 * its lifetime ends. Bursts are pooled under string keys and come back newest first, sound
 * carriers under their type and oldest first. The counter in Sound::priority, the SOUND preference
 * and the pools are shared state, so many checks depend on how far the clock has moved between
 * requests.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/Effect.h"
#include "tests/game/effects/EffectsTestFixture.h"

#include <functional>
#include <string>
#include <vector>

using engine::Vec3;
using rookmarch::controller::Effect;
using rookmarch::controller::Sound;
using rookmarch::managers::EffectManager;

namespace {

// The effect the manager spawned last under a key: the newest active child with that name prefix.
std::vector<Effect*> ActiveEffects(const engine::Transform& under) {
    // Walks direct children only, in child order, and tests each child's own active flag. Pooled
    // bursts are off and so left out, and a burst parented elsewhere, such as under an upgrade
    // button, is not found.
    std::vector<Effect*> out;
    for (engine::Transform* child : under.children())
        if (auto* e = child->gameObject()->GetComponent<Effect>(); e && child->gameObject()->activeSelf())
            out.push_back(e);
    return out;
}

}  // namespace

TEST_F(EffectsTest, ManagerRegistersOnceAndOutlivesSceneLoads) {
    EffectManager* m = MakeManager();
    EXPECT_EQ(EffectManager::Instance.Get(), m);
    // The first manager to wake keeps the registration; a later one must not replace it.
    EffectManager* second = MakeManager();
    EXPECT_EQ(EffectManager::Instance.Get(), m);

    // The burst has to run out its 5 s before the scene changes, so that it is in the pool, not in
    // flight, when the new scene opens.
    m->SpawnPlayerBloodEffect(Vec3(0, 0, 0));
    StepTo(5.0f);
    ASSERT_EQ(ObjectPool::Count(EffectManager::kPlayerBloodKey), 1);

    engine::Engine::Get().scenes().CreateEmptyScene("next level");
    Step();
    ASSERT_EQ(EffectManager::Instance.Get(), m);
    EXPECT_EQ(m->gameObject()->scene(), &engine::Engine::Get().scenes().persistent());
    (void)second;  // went with its scene

    // The pooled burst came along and is used again in the new level.
    const int before = m->transform()->childCount();
    // An unchanged child count together with a pool going from 1 to 0 shows that the stored burst
    // went out again and no new one was built.
    m->SpawnPlayerBloodEffect(Vec3(1, 0, 1));
    EXPECT_EQ(m->transform()->childCount(), before);
    EXPECT_EQ(ObjectPool::Count(EffectManager::kPlayerBloodKey), 0);
}

TEST_F(EffectsTest, BloodBurstsComeBackAfterTheirLifetimeNewestFirst) {
    EffectManager* m = MakeManager();
    m->SpawnPlayerBloodEffect(Vec3(0, 0, 0));
    std::vector<Effect*> out = ActiveEffects(*m->transform());
    ASSERT_EQ(out.size(), 1u);
    Effect* first = out[0];
    // The times below rest on this lifetime: the burst of 0 s returns at 5 s, the one of 1 s at 6
    // s, and the one requested at 5.5 s at 10.5 s.
    EXPECT_FLOAT_EQ(first->time, 5.0f);

    StepTo(1.0f);
    m->SpawnPlayerBloodEffect(Vec3(0, 0, 2));
    out = ActiveEffects(*m->transform());
    ASSERT_EQ(out.size(), 2u);
    Effect* second = out[1];
    EXPECT_NE(first, second);

    // StepTo takes an absolute clock time. At 5 s the first burst is just due and the second has
    // one more second to go.
    StepTo(5.0f);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_TRUE(second->gameObject()->activeSelf());
    StepTo(5.5f);
    m->SpawnPlayerBloodEffect(Vec3(0, 0, 4));
    EXPECT_TRUE(first->gameObject()->activeSelf()) << "the third request reuses the first burst";
    // Blood ignores the requested height: y = 0 here and y = 0.3 in the table test below both end
    // at 1.6.
    EXPECT_EQ(first->transform()->position(), Vec3(0, 1.6f, 4));

    // Both back in the pool: the one stored last (the first, at 10.5 s) comes out first.
    StepTo(10.5f);
    // The second burst was stored at 6 s and the first at 10.5 s, so newest first must hand out
    // the first.
    ASSERT_EQ(ObjectPool::Count(EffectManager::kPlayerBloodKey), 2);
    m->SpawnPlayerBloodEffect(Vec3(0, 0, 0));
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_FALSE(second->gameObject()->activeSelf());
    EXPECT_EQ(ActiveEffects(*m->transform()).size(), 1u);
    EXPECT_EQ(m->transform()->childCount(), 3 + 2) << "three sources and two bursts, no more";
}

TEST_F(EffectsTest, AnEffectSwitchedOffEarlyNeverReturns) {
    EffectManager* m = MakeManager();
    engine::GameObject* button = engine::GameObject::Create("UpgradeButton");
    // The upgrade burst hangs under the button, not under the manager, so it has to be looked up
    // there.
    m->SpawnUpgradeEffect(Vec3(1, 2, 3), button->transform());
    Effect* fx = button->GetComponentInChildren<Effect>();
    ASSERT_NE(fx, nullptr);
    m->SpawnJumpEffect(Vec3(0, 0, 0));
    Effect* dust = ActiveEffects(*m->transform()).at(0);

    Step(2);
    // The burst's own flag stays on here, only its parent goes off; the dust below is switched off
    // itself. Both ways must stop the routine that would have stored the burst.
    button->SetActive(false);         // the menu closes, taking the burst with it
    dust->gameObject()->SetActive(false);  // someone else's doing
    StepTo(10.0f);
    EXPECT_EQ(ObjectPool::Count(EffectManager::kUpgradeKey), 0);
    EXPECT_EQ(ObjectPool::Count(EffectManager::kJumpKey), 0);

    // Showing the parent again makes the burst active in the hierarchy, but its stopped routine
    // does not resume, so even 10 s later nothing is stored.
    button->SetActive(true);
    StepTo(20.0f);
    EXPECT_EQ(ObjectPool::Count(EffectManager::kUpgradeKey), 0) << "its routine stays stopped";

    m->SpawnJumpEffect(Vec3(0, 0, 0));
    Effect* fresh = ActiveEffects(*m->transform()).at(0);
    // The dust is off and was never stored. It could be the active effect found here only if the
    // pool had wrongly handed it out.
    EXPECT_NE(fresh, dust);
}

TEST_F(EffectsTest, UpgradeBurstFollowsTheParentItIsGiven) {
    EffectManager* m = MakeManager();
    engine::GameObject* attack = engine::GameObject::Create("Attack");
    engine::GameObject* defence = engine::GameObject::Create("Defence");
    // The second parent is moved and turned so that a mix-up of local and world space shows: (5,
    // 1, 0) taken as a local position would land at (5, 1, -5) in the world.
    defence->transform()->SetPosition(Vec3(5, 0, 0));
    defence->transform()->SetEulerAngles(Vec3(0, 90, 0));

    m->SpawnUpgradeEffect(Vec3(0, 1, 0), attack->transform());
    Effect* fx = attack->GetComponentInChildren<Effect>();
    ASSERT_NE(fx, nullptr);
    // Letting the lifetime pass puts the burst in the pool, so the next request has to move this
    // same object from one parent to the other.
    StepTo(fx->time);
    ASSERT_EQ(ObjectPool::Count(EffectManager::kUpgradeKey), 1);

    m->SpawnUpgradeEffect(Vec3(5, 1, 0), defence->transform());
    EXPECT_EQ(fx->transform()->parent(), defence->transform());
    EXPECT_TRUE(fx->gameObject()->activeInHierarchy());
    EXPECT_NEAR(glm::length(fx->transform()->position() - Vec3(5, 1, 0)), 0.0f, 1e-5f);
    // The burst was moved, not copied: its old parent is left with no child.
    EXPECT_EQ(attack->transform()->childCount(), 0);
}

TEST_F(EffectsTest, EveryEffectRequestPlacesItsBurstAndPoolsItUnderItsKey) {
    struct Case {
        const char* key;
        std::function<void(EffectManager&)> spawn;
        Vec3 expected;
    };
    // No coordinate is zero, and the low height of 0.3 tells the requests that keep the caller's y
    // from those that place the burst higher.
    const Vec3 p(2, 0.3f, 7);
    const engine::Quat muzzle = engine::math::Euler(0, 90, 0);
    // The keys are written out, not taken from the manager's constants, so a changed key string
    // fails here.
    const std::vector<Case> cases = {
        {"Player_blood_fx", [&](EffectManager& m) { m.SpawnPlayerBloodEffect(p); }, Vec3(2, 1.6f, 7)},
        {"Enemy_blood_fx", [&](EffectManager& m) { m.SpawnEnemyBloodEffect(p); }, Vec3(2, 1.6f, 7)},
        {"Explosion_fx", [&](EffectManager& m) { m.SpawnExplosionEffect(p); }, p},
        {"Upgrade_character_fx", [&](EffectManager& m) { m.SpawnUpgradeCharacterEffect(p); }, Vec3(2, 1.617f, 7)},
        {"Obstacle_fx", [&](EffectManager& m) { m.SpawnObstacleEffect(p); }, p},
        {"Fire_fx", [&](EffectManager& m) { m.SpawnFireEffect(p, muzzle); }, p},
        {"Jump_fx", [&](EffectManager& m) { m.SpawnJumpEffect(p); }, p},
        {"step_fx", [&](EffectManager& m) { m.SpawnFootStepEffect(p); }, p},
    };
    EffectManager* m = MakeManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.spawn(*m);
        std::vector<Effect*> out = ActiveEffects(*m->transform());
        // Exactly one holds only because each pass waits for its burst to go back before the next
        // pass spawns another.
        ASSERT_EQ(out.size(), 1u);
        Effect* fx = out[0];
        EXPECT_NEAR(glm::length(fx->transform()->position() - c.expected), 0.0f, 1e-5f);
        std::vector<engine::ParticleSystem*> systems = fx->gameObject()->GetComponentsInChildren<engine::ParticleSystem>();
        ASSERT_FALSE(systems.empty()) << "an effect is made of particle systems";
        for (auto* ps : systems) EXPECT_TRUE(ps->isPlaying());
        // The clock runs on from case to case, so the end of the lifetime is counted from the
        // present time.
        StepTo(engine::Time::time() + fx->time);
        EXPECT_FALSE(fx->gameObject()->activeSelf());
        EXPECT_EQ(ObjectPool::Count(c.key), 1);
    }
}

TEST_F(EffectsTest, MuzzleFlashSpraysAlongTheRotationGivenOthersKeepTheTemplates) {
    EffectManager* m = MakeManager();
    // A quarter turn about Y carries the forward axis +Z onto +X.
    const engine::Quat aim = engine::math::Euler(0, 90, 0);  // muzzle pointing +X
    m->SpawnFireEffect(Vec3(0, 1, 0), aim);
    Effect* fire = ActiveEffects(*m->transform()).at(0);
    auto* flash = fire->gameObject()->GetComponentInChildren<engine::ParticleSystem>();
    ASSERT_NE(flash, nullptr);
    // The cone points along the flash's +Y, which the template tips onto the muzzle's forward.
    EXPECT_NEAR(glm::length(flash->transform()->up() - Vec3(1, 0, 0)), 0.0f, 1e-4f);

    // The flash must be back in its pool first, or the lookup below would find it instead of the
    // explosion.
    StepTo(fire->time);
    m->SpawnExplosionEffect(Vec3(0, 0, 0));
    Effect* boom = ActiveEffects(*m->transform()).at(0);
    // The explosion request takes no rotation, so the burst should stand at the identity, written
    // with w first.
    EXPECT_NEAR(engine::math::Angle(boom->transform()->rotation(), engine::Quat(1, 0, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(EffectsTest, SoundCarriersAreReusedOldestFirst) {
    EffectManager* m = MakeManager();
    // This carrier is due back at 3 s and the next one, requested at 0.5 s, at 3.5 s. That fixes
    // the order in which they are stored.
    m->SpawnKeySound(Vec3(0, 0, 0));
    StepTo(0.5f);
    m->SpawnOpenBoxSound(Vec3(1, 0, 0));
    ASSERT_EQ(ActiveSounds(*m), 2);
    std::vector<Sound*> carriers;
    for (engine::Transform* c : m->transform()->children())
        if (auto* s = c->gameObject()->GetComponent<Sound>()) carriers.push_back(s);
    ASSERT_EQ(carriers.size(), 2u);
    // A blend of 1 makes the sound fully positional; the flat sounds further down use 0.
    EXPECT_EQ(carriers[0]->source->spatialBlend, 1.0f);

    StepTo(3.5f);
    EXPECT_EQ(ActiveSounds(*m), 0) << "3 seconds each, whatever the clip's length";
    // All clips share one pool of carriers, keyed by the Sound type and not by a string as bursts
    // are.
    EXPECT_EQ(ObjectPool::Count(std::type_index(typeid(Sound))), 2);

    m->SpawnObstacleSound(Vec3(2, 0, 0));
    EXPECT_TRUE(carriers[0]->gameObject()->activeSelf()) << "the first stored comes out first";
    EXPECT_FALSE(carriers[1]->gameObject()->activeSelf());
    EXPECT_EQ(carriers[0]->source->clip, m->obstacle);
    EXPECT_TRUE(carriers[0]->source->isPlaying());
    EXPECT_EQ(carriers[0]->transform()->position(), Vec3(2, 0, 0));
}

TEST_F(EffectsTest, PrioritiesCountTheSoundsInFlight) {
    EffectManager* m = MakeManager();
    m->SpawnKeySound(Vec3(0, 0, 0));
    m->SpawnFireSound(Vec3(0, 0, 0));
    m->SpawnUpgradeSound();
    std::vector<int> priorities;
    for (engine::Transform* c : m->transform()->children())
        if (auto* s = c->gameObject()->GetComponent<Sound>()) priorities.push_back(s->source->priority);
    // Each carrier takes the counter's value as its priority and then raises it, so three sounds
    // get 0, 1 and 2 and leave the counter at 3.
    EXPECT_EQ(priorities, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Sound::priority, 3);

    StepTo(3.0f);
    // Every returning carrier lowers the counter again, so it falls to zero once the last one is
    // back.
    EXPECT_EQ(Sound::priority, 0);
    EXPECT_EQ(ActiveSounds(*m), 0);
}

TEST_F(EffectsTest, PriorityStopsAt255) {
    EffectManager* m = MakeManager();
    for (int i = 0; i < 260; ++i) m->SpawnKeySound(Vec3(0, 0, 0));
    EXPECT_EQ(Sound::priority, 255);
    StepTo(3.0f);
    // 260 carriers return against a counter that stopped at 255, so the way down needs a floor as
    // well: plain subtraction would end at -5.
    EXPECT_EQ(Sound::priority, 0);
}

TEST_F(EffectsTest, UpgradeSoundIsFlatAtTheOrigin) {
    EffectManager* m = MakeManager();
    m->SpawnUpgradeSound();
    for (engine::Transform* c : m->transform()->children())
        if (auto* s = c->gameObject()->GetComponent<Sound>()) {
            EXPECT_EQ(s->source->spatialBlend, 0.0f);
            EXPECT_EQ(s->transform()->position(), Vec3(0, 0, 0));
            EXPECT_EQ(s->source->clip, m->upgrade);
        }
}

TEST_F(EffectsTest, TenHitsInOneFrameMakeOneSound) {
    EffectManager* m = MakeManager();
    // The first hit opens a gap during which further hits are dropped, so the other nine make no
    // sound.
    for (int i = 0; i < 10; ++i) m->SpawnHitSound(Vec3(float(i), 0, 0));
    EXPECT_EQ(ActiveSounds(*m), 1);
    for (int i = 0; i < 10; ++i) m->SpawnDeathSound(Vec3(float(i), 0, 0));
    // Deaths have a gap of their own: the hit before them does not silence the first death, which
    // brings the total to two.
    EXPECT_EQ(ActiveSounds(*m), 2);
}

// A battle starts with every carrier its hit and death sounds can need at once: clashing every
// frame for ten seconds then makes no new one (and a second warm-up makes none either).
TEST_F(EffectsTest, WarmedBattleSoundsNeedNoNewCarrier) {
    EffectManager* m = MakeManager();
    // Counts carriers whether playing or pooled, so any growth means a new one was built.
    auto carriers = [&] {
        int n = 0;
        for (engine::Transform* c : m->transform()->children()) n += c->gameObject()->GetComponent<Sound>() != nullptr;
        return n;
    };
    m->WarmBattleSounds();
    const int warmed = carriers();
    EXPECT_GT(warmed, 0);
    EXPECT_EQ(ActiveSounds(*m), 0);
    m->WarmBattleSounds();
    EXPECT_EQ(carriers(), warmed);
    // 500 frames of 0.02 s make 10 s, more than three times a carrier's 3 s in flight, so each has
    // time to be reused.
    for (int frame = 0; frame < 500; ++frame) {
        m->TurnOnRunning();  // the running loop drives the gaps
        m->SpawnHitSound(Vec3(0, 0, 0));
        m->SpawnDeathSound(Vec3(0, 0, 0));
        engine::Engine::Get().Frame(0.02f);
    }
    // Without this the unchanged carrier count would prove little. Even at the widest gaps, 0.37 s
    // for hits and 0.22 s for deaths with a frame added, about 8 hits and 13 deaths overlap within
    // 3 s.
    EXPECT_GT(Sound::priority, 10) << "many sounds played at once";
    EXPECT_EQ(carriers(), warmed);
}

TEST_F(EffectsTest, HitAndDeathGapsRunOnTheRunningLoopOnly) {
    EffectManager* m = MakeManager();
    const float dt = 0.05f;
    // A clash every frame for 3 seconds of a run scene: record when sounds actually start.
    std::vector<float> hitTimes, deathTimes;
    float t = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // Requests return nothing to tell whether they were heard. A started sound raises the
        // counter, and no frame runs between the two readings, so a higher value means this
        // request made a sound.
        const int before = Sound::priority;
        m->SpawnHitSound(Vec3(0, 0, 0));
        if (Sound::priority > before) hitTimes.push_back(t);
        const int mid = Sound::priority;
        m->SpawnDeathSound(Vec3(0, 0, 0));
        if (Sound::priority > mid) deathTimes.push_back(t);
        engine::Engine::Get().Frame(dt);
        m->TurnOnRunning();
        t += dt;
    }
    ASSERT_GE(hitTimes.size(), 3u);
    ASSERT_GE(deathTimes.size(), 3u);
    for (size_t i = 1; i < hitTimes.size(); ++i) {
        const float gap = hitTimes[i] - hitTimes[i - 1];
        EXPECT_GE(gap, 0.1f - 1e-4f);
        // Requests come only once a frame, so a gap that ends between two frames is noticed up to
        // one frame late: 0.33 s is first heard at 0.35 s. The small margin covers rounding in the
        // summed times.
        EXPECT_LE(gap, 0.35f + dt + 1e-4f);
    }
    for (size_t i = 1; i < deathTimes.size(); ++i) {
        const float gap = deathTimes[i] - deathTimes[i - 1];
        EXPECT_GE(gap, 0.1f - 1e-4f);
        EXPECT_LE(gap, 0.2f + dt + 1e-4f);
    }
}

TEST_F(EffectsTest, WithoutTheRunningLoopTheGapsStandStill) {
    // A cannon scene never drives the loop: after the first hit and death, nothing more.
    EffectManager* m = MakeManager();
    m->SpawnHitSound(Vec3(0, 0, 0));
    m->SpawnDeathSound(Vec3(0, 0, 0));
    ASSERT_EQ(Sound::priority, 2);
    // Twenty steps of 0.25 s make 5 s, so both 3 s carriers are back by the end, and any later
    // sound would show in the pool count.
    for (int i = 0; i < 20; ++i) {
        Step(1);
        m->SpawnHitSound(Vec3(0, 0, 0));
        m->SpawnDeathSound(Vec3(0, 0, 0));
    }
    EXPECT_EQ(ObjectPool::Count(std::type_index(typeid(Sound))), 2) << "both carriers came back";
    EXPECT_EQ(ActiveSounds(*m), 0);
    EXPECT_EQ(Sound::priority, 0);
}

TEST_F(EffectsTest, SoundOffSilencesEveryOneShotButNotTheEffects) {
    EffectManager* m = MakeManager();
    engine::AudioSource* running = m->runningSource.Get();
    engine::AudioSource* jump = m->jumpSource.Get();
    ASSERT_NE(running, nullptr);
    ASSERT_NE(jump, nullptr);
    // Set by hand so that the drop to silence can be seen; the source starts at 0.
    running->volume = 0.8f;

    // Nine requests, but the jump plays on the manager's own source, so only eight take a carrier.
    const std::vector<std::function<void()>> requests = {
        [&] { m->SpawnHitSound(Vec3(0)); },        [&] { m->SpawnDeathSound(Vec3(0)); },
        [&] { m->SpawnExplosionsSound(Vec3(0)); }, [&] { m->SpawnFireSound(Vec3(0)); },
        [&] { m->SpawnKeySound(Vec3(0)); },        [&] { m->SpawnOpenBoxSound(Vec3(0)); },
        [&] { m->SpawnObstacleSound(Vec3(0)); },   [&] { m->SpawnUpgradeSound(); },
        [&] { m->SpawnJumpSound(Vec3(0)); },
    };
    for (int stored : {0, 5}) {  // anything but 1 is off
        SCOPED_TRACE(stored);
        engine::Prefs::Instance().SetInt("SOUND", stored);
        for (const auto& r : requests) r();
        EXPECT_EQ(ActiveSounds(*m), 0);
        EXPECT_EQ(Sound::priority, 0);
        EXPECT_FALSE(jump->isPlaying());
    }

    Step(1, 1.0f / 60.0f);
    m->TurnOnRunning();
    // An ordinary call with this frame time would fade up from 0.8 to 0.85. Exactly 0 shows that
    // the switch bypasses the fade.
    EXPECT_EQ(running->volume, 0.0f) << "the running loop drops at once";

    m->SpawnObstacleEffect(Vec3(0));
    EXPECT_EQ(ActiveEffects(*m->transform()).size(), 1u);

    // Back on (and absent reads as on): every request sounds again, hits and deaths at once.
    engine::Prefs::Instance().DeleteKey("SOUND");
    for (const auto& r : requests) r();
    // Silenced hits and deaths must not open their gaps. Only one frame of 1/60 s has passed, far
    // less than the 0.1 s minimum, so an open gap would leave fewer than eight.
    EXPECT_EQ(ActiveSounds(*m), 8);
    EXPECT_TRUE(jump->isPlaying());
}

TEST_F(EffectsTest, RunningLoopFadesWithTheFrameTime) {
    EffectManager* m = MakeManager();
    engine::AudioSource* running = m->runningSource.Get();
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(running->loop);
    EXPECT_EQ(running->volume, 0.0f);

    Step(1, 1.0f / 60.0f);  // factor 0.25
    m->TurnOnRunning();
    // Each call moves the volume by the factor's share of the way to its target: 0 to 0.25, then
    // 0.25 + 0.75 * 0.25 = 0.4375, then down to 0.4375 * 0.75 = 0.328125.
    EXPECT_NEAR(running->volume, 0.25f, 1e-5f);
    m->TurnOnRunning();
    EXPECT_NEAR(running->volume, 0.4375f, 1e-5f);
    m->TurnOffRunning();
    EXPECT_NEAR(running->volume, 0.328125f, 1e-5f);

    Step(1, 0.1f);  // a long frame: the factor stops at 1
    m->TurnOnRunning();
    // At a factor of 1 the volume lands exactly on its target; a larger one would overshoot it.
    EXPECT_FLOAT_EQ(running->volume, 1.0f);
    m->TurnOffRunning();
    EXPECT_FLOAT_EQ(running->volume, 0.0f);
}

TEST_F(EffectsTest, JumpSoundDoesNotRestartWhilePlaying) {
    EffectManager* m = MakeManager();
    engine::AudioSource* jump = m->jumpSource.Get();
    m->SpawnJumpSound(Vec3(0));
    ASSERT_TRUE(jump->isPlaying());
    Step(3, 0.05f);  // a fresh source starts counting on the frame after
    const float into = jump->time();
    // The comparison below means something only if playback has moved on: a restart would put the
    // time back to 0.
    ASSERT_GT(into, 0.0f);
    m->SpawnJumpSound(Vec3(0));
    EXPECT_FLOAT_EQ(jump->time(), into);
    EXPECT_EQ(ActiveSounds(*m), 0) << "the jump pad uses the scene's own source, no carrier";
}

TEST_F(EffectsTest, EmptyClipListsAreOutOfRange) {
    EffectManager* m = MakeManager();
    m->hits.clear();
    m->explosions.clear();
    m->fires.clear();
    EXPECT_THROW(m->SpawnHitSound(Vec3(0)), std::out_of_range);
    EXPECT_THROW(m->SpawnExplosionsSound(Vec3(0)), std::out_of_range);
    EXPECT_THROW(m->SpawnFireSound(Vec3(0)), std::out_of_range);
    // The exception has to come before a sound is counted, or the counter would stay raised with
    // no carrier left to lower it.
    EXPECT_EQ(Sound::priority, 0);
}

TEST_F(EffectsTest, EveryShippedClipIsThere) {
    EffectManager* m = MakeManager();
    for (const auto& clip : {m->death, m->upgrade, m->obstacle, m->openBox, m->keyCollected}) {
        ASSERT_NE(clip, nullptr);
        EXPECT_GT(clip->Length(), 0.0f);
    }
    EXPECT_GE(m->hits.size(), 2u);
    EXPECT_GE(m->explosions.size(), 2u);
    EXPECT_GE(m->fires.size(), 2u);
    ASSERT_NE(m->runningSource->clip, nullptr);
    ASSERT_NE(m->jumpSource->clip, nullptr);
}

TEST_F(EffectsTest, MotorsLandingAndFootstepsReachTheRegisteredManager) {
    EXPECT_EQ(Stridewell::ICharacterEffects::Current(), nullptr);
    EffectManager* m = MakeManager();
    MakeManager();  // a second one in a later scene does not take over
    Stridewell::ICharacterEffects* fx = Stridewell::ICharacterEffects::Current();
    // The cast gives the address of the interface part of the manager, which is what the
    // registration holds.
    ASSERT_EQ(fx, static_cast<Stridewell::ICharacterEffects*>(m));

    fx->SpawnJumpEffect(Vec3(1, 0, 2));
    fx->SpawnFootStepEffect(Vec3(1.2f, 0, 2.3f));
    std::vector<Effect*> out = ActiveEffects(*m->transform());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->transform()->position(), Vec3(1, 0, 2));
    EXPECT_EQ(out[1]->transform()->position(), Vec3(1.2f, 0, 2.3f));
    // The two lifetimes may differ; after both steps the clock has reached each of them.
    StepTo(out[0]->time);
    StepTo(out[1]->time);
    EXPECT_EQ(ObjectPool::Count("Jump_fx"), 1);
    EXPECT_EQ(ObjectPool::Count("step_fx"), 1);

    // Destroyed at once and not at the end of the frame, so the registrations can be checked on
    // the next lines.
    engine::DestroyImmediate(m->gameObject());
    EXPECT_EQ(Stridewell::ICharacterEffects::Current(), nullptr) << "never left pointing at a dead manager";
    EXPECT_EQ(EffectManager::Instance.Get(), nullptr);
}

namespace {

// A finale-like routine: waits, then bursts a row of effects and sounds from inside the routine.
class BurstRoutine : public engine::Behaviour {
public:
    // Not owned; it must be set before the routine starts, since Run uses it unchecked.
    EffectManager* manager = nullptr;
    engine::Coroutine Run() {
        co_await engine::WaitForSeconds(0.25f);
        // Each burst and sound starts a lifetime routine of its own while this one is still being
        // resumed, so the set of running routines grows in the middle of its own update.
        for (int i = 0; i < 40; ++i) {
            manager->SpawnEnemyBloodEffect(Vec3(float(i), 0, 0));
            manager->SpawnKeySound(Vec3(float(i), 0, 0));
        }
        // Waiting one more frame shows that this routine is still resumed properly after starting
        // all the others.
        co_await engine::NextFrame();
        done = true;
    }
    bool done = false;
};

}  // namespace

TEST_F(EffectsTest, EffectsCanBeRequestedFromInsideARoutine) {
    EffectManager* m = MakeManager();
    auto* r = engine::GameObject::Create("Finale")->AddComponent<BurstRoutine>();
    r->manager = m;
    r->StartCoroutine(r->Run());
    // Three steps of 0.25 s cover the wait, the burst and the frame after it, and end well before
    // any burst or sound is due back.
    Step(3);
    EXPECT_TRUE(r->done);
    EXPECT_EQ(ActiveEffects(*m->transform()).size(), 40u);
    StepTo(6.0f);
    EXPECT_EQ(ObjectPool::Count(EffectManager::kEnemyBloodKey), 40);
    EXPECT_EQ(Sound::priority, 0);
}

TEST_F(EffectsTest, InitStartsTheSameLifetimeUnderAnyKey) {
    engine::GameObject* go = engine::GameObject::Create("Sparkle");
    auto* fx = go->AddComponent<Effect>();
    fx->time = 0.5f;
    fx->Init("Sparkle_fx");
    StepTo(0.25f);
    EXPECT_TRUE(go->activeSelf());
    StepTo(0.5f);
    EXPECT_FALSE(go->activeSelf());
    // Taking the effect out again empties the pool, which the zero count at the end relies on. The
    // object stays switched off.
    EXPECT_EQ(ObjectPool::Get<Effect>("Sparkle_fx"), fx);

    fx->Init("Sparkle_fx");  // off: nothing starts, as with a routine on an inactive object
    StepTo(2.0f);
    EXPECT_EQ(ObjectPool::Count("Sparkle_fx"), 0);
}

// Recruits and losses come in clusters: one sound for a cluster, heard flat like the player's own.
TEST_F(EffectsTest, FeedbackOfACrowdClusterSoundsOnceAndFollowsTheSwitch) {
    EffectManager* m = MakeManager();
    // The loop that drives the hit and death gaps is never called in this test, yet the recruit
    // gap passes, so this one runs on the clock alone.
    for (int i = 0; i < 5; ++i) m->SpawnRecruitSound();
    m->SpawnMemberLostSound();
    EXPECT_EQ(ActiveSounds(*m), 2) << "five recruits in one frame, one sound; the loss has its own gap";
    Step();  // 0.25 s later, past the gap
    m->SpawnRecruitSound();
    EXPECT_EQ(ActiveSounds(*m), 3);
    for (engine::Transform* child : m->transform()->children()) {
        if (auto* sound = child->gameObject()->GetComponent<Sound>(); sound && sound->inFlight()) {
            EXPECT_EQ(sound->source->spatialBlend, 0.0f);
        }
    }

    engine::Prefs::Instance().SetInt("SOUND", 0);
    // This step carries the clock past the recruit gap, so the silence that follows comes from the
    // switch and not from the gap. The three earlier sounds are still within their 3 s and stay in
    // the count.
    Step();
    m->SpawnRecruitSound();
    m->SpawnBoostSound();
    m->SpawnClickSound();
    m->SpawnWinStinger();
    EXPECT_EQ(ActiveSounds(*m), 3) << "the switch silences every one of them";
}
