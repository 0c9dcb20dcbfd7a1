#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "game/characters/IRunContext.h"
#include "game/characters/PlayerInput.h"

#include <gtest/gtest.h>

// Stands in for the gameplay manager: the run's boost flag and touch input.
struct TestRun final : Stridewell::IRunContext {
    bool boosting = false;
    Stridewell::PlayerInput* input = nullptr;
    bool IsBoostingRun() const override { return boosting; }
    Stridewell::PlayerInput* RunPlayerInput() const override { return input; }
};

// A fresh engine with one live scene and an event system; every frame lasts `frameDt`.
class CharacterTest : public ::testing::Test {
protected:
    explicit CharacterTest(float fixedDt = 0.02f, float frameDt = 1.0f / 60.0f) : fixedDt_(fixedDt), frameDt_(frameDt) {}

    void SetUp() override {
        engine::EngineSettings s;
        s.seed = 11;
        s.fixedClock = true;
        s.fixedDeltaTime = fixedDt_;
        engine::Engine::Get().Init(s);
        engine::Engine::Get().scenes().CreateEmptyScene("characters");
        engine::Engine::Get().AddSystem(&events_);
        engine::Input::Reset();
        Stridewell::PlayerInput::canControl = true;
        Stridewell::IRunContext::SetCurrent(&run_);
    }
    void TearDown() override {
        Stridewell::IRunContext::SetCurrent(nullptr);
        engine::Engine::Get().Shutdown();
        engine::Input::Reset();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Get().Frame(frameDt_);
    }

    float fixedDt_;
    float frameDt_;
    engine::EventSystem events_;
    TestRun run_;
};
