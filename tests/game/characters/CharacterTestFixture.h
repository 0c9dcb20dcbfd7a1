/*
 * Common ground for the character tests: on top of the headless engine it adds an event system,
 * gives the player control and makes its own test run the current one that characters look up.
 */
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "game/characters/IRunContext.h"
#include "game/characters/PlayerInput.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/TestRun.h"

#include <gtest/gtest.h>


// A fresh engine with one live scene and an event system; every frame lasts `frameDt`.
class CharacterTest : public support::HeadlessEngineTest {
protected:
    explicit CharacterTest(float fixedDt = 0.02f, float frameDt = 1.0f / 60.0f)
        : HeadlessEngineTest({.assetRoot = "", .seed = 11, .fixedDeltaTime = fixedDt, .frameDt = frameDt, .scene = "characters"}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        engine::Engine::Get().AddSystem(&events_);
        Stridewell::PlayerInput::canControl = true;
        Stridewell::IRunContext::SetCurrent(&run_);
    }
    void TearDown() override {
        // The current run is held globally and points into this fixture, so it is cleared before
        // the fixture goes away.
        Stridewell::IRunContext::SetCurrent(nullptr);
        HeadlessEngineTest::TearDown();
    }

    engine::EventSystem events_;
    support::TestRun run_;
};
