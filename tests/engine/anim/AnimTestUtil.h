#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/HeadlessEngine.h"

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
class AnimTest : public support::HeadlessEngineTest {
protected:
    AnimTest()
        : HeadlessEngineTest({.assetRoot = support::FixturesDir("anim"), .seed = 11, .frameDt = 0.125f, .scene = "anim"}) {}

    // A fresh engine on another root (the game's assets, say) instead of the fixtures.
    void Start(const std::string& root) { Restart(root); }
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
