#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/effects/CameraShake.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ObjectPool.h"
#include "game/effects/Sound.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh engine over the shipped assets, silent audio, an empty prefs store and empty pools.
// Frames advance a fixed time; 0.25 s by default so lifetimes land on exact frames.
class EffectsTest : public support::HeadlessEngineTest {
protected:
    EffectsTest() : HeadlessEngineTest({.assetRoot = support::AssetsDir(), .seed = 11, .frameDt = 0.25f}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        engine::AudioSystem::Install(
            std::make_unique<engine::AudioDevice>(std::make_unique<engine::NullAudioBackend>()));
        ObjectPool::Clear();
        rookmarch::controller::Sound::priority = 0;
        CameraShake::shakeDuration = 0.0f;
        CameraShake::shakeAmount = 0.7f;
    }
    void TearDown() override {
        HeadlessEngineTest::TearDown();
        ObjectPool::Clear();
    }
    // Steps until scaled time reaches t (frames of dt).
    void StepTo(float t, float dt = 0.25f) {
        while (engine::Time::time() < t - 1e-4f) engine::Engine::Get().Frame(dt);
    }

    // The shipped manager, as a scene holds it.
    rookmarch::managers::EffectManager* MakeManager() {
        engine::GameObject* tpl = engine::AssetDatabase::Get().LoadTemplate("effects/effect_manager.json");
        engine::GameObject* go = engine::Instantiate(tpl);
        return go->GetComponent<rookmarch::managers::EffectManager>();
    }

    // Carriers of the manager that are out playing right now.
    static int ActiveSounds(const rookmarch::managers::EffectManager& m) {
        int n = 0;
        for (engine::Transform* child : m.transform()->children())
            if (child->gameObject()->activeSelf() && child->gameObject()->GetComponent<rookmarch::controller::Sound>())
                ++n;
        return n;
    }
};
