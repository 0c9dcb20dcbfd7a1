#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Answers the test clips' events and counts them.
class EventProbe : public engine::Behaviour {
public:
    int pings = 0;
    int countSum = 0;
    std::vector<std::string> said;
    void Ping() { ++pings; }
    void Count(int n) { countSum += n; }
    void Say(const std::string& s) { said.push_back(s); }
};

// A fresh engine over the animation fixtures (or the game's assets), stepping fixed frames.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override { Start(ROOKMARCH_FIXTURES_DIR "/anim"); }
    void TearDown() override { engine::Engine::Get().Shutdown(); }

    void Start(const std::string& root) {
        engine::Engine::Get().Shutdown();
        engine::EngineSettings s;
        s.assetRoot = root;
        s.seed = 11;
        s.fixedClock = true;
        engine::Engine::Get().Init(s);
        engine::Engine::Get().scenes().CreateEmptyScene("anim");
    }
    void Step(int frames = 1, float dt = 0.125f) {
        for (int i = 0; i < frames; ++i) engine::Engine::Get().Frame(dt);
    }
    // An object with a skeleton, an animator running `controller` and an event probe.
    engine::GameObject* MakeRig(const std::string& skeleton, const std::string& controller) {
        engine::GameObject* go = engine::GameObject::Create("Rig");
        engine::Skeleton::BuildOnto(go, engine::AssetDatabase::Get().Load<engine::SkeletonDescription>(skeleton));
        go->AddComponent<EventProbe>();
        auto* a = go->AddComponent<engine::Animator>();
        a->SetController(controller);
        return go;
    }
};
