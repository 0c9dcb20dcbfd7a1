/*
 * Brings up a playable headless run for the tests that derive from it. SetUp installs silent audio
 * and analytics and loads the long-lived managers; Load then starts the scene at a level and
 * points the shared gm and castle at it. Both are null until the first Load and must be read again
 * after each later one. Press and Release feed touches that the frames stepped afterwards act on.
 * The engine is handed the address of the event system member, so TearDown removes it before the
 * fixture goes away.
 */
#pragma once

#include "GameplayTestFixture.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "game/characters/PlayerController.h"
#include "game/characters/PlayerInput.h"
#include "game/effects/ObjectPool.h"
#include "game/gameplay/LongLivedManagers.h"
#include "game/gameplay/TileMap.h"
#include "game/opponents/CastleArea.h"
#include "game/services/IAnalyticsService.h"

#include <memory>

// Silently takes every analytics event.
class NoAnalytics final : public rookmarch::services::IAnalyticsService {
public:
    // Answers yes within the call itself, so nothing has to wait for a later frame. The test for
    // an empty function matters because calling one throws.
    void CheckDependencies(std::function<void(bool)> done) override { if (done) done(true); }
    void LogEvent(std::string_view, const std::vector<rookmarch::services::AnalyticsParameter>&) override {}
    void SetUserProperty(std::string_view, std::string_view) override {}
};

// The shipped "gameplay" scene at a given level, headless, with fixed 1/60 s frames and a finger
// that the test holds, moves and lifts through the input feeder.
class RunSceneTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        engine::AudioSystem::Install(std::make_unique<engine::AudioDevice>(std::make_unique<engine::NullAudioBackend>()));
        rookmarch::services::AnalyticsService::Install(std::make_shared<NoAnalytics>());
        // Touch positions are in these pixels; the default of Press, (270, 480), is the centre.
        engine::Screen::Set(540, 960, engine::Screen::dpi());
        engine::Engine::Get().AddSystem(&events_);
        engine::Input::Reset();
        ObjectPool::Clear();
        Stridewell::PlayerInput::canControl = true;
        engine::Engine::Get().scenes().LoadBuildList();
        ASSERT_FALSE(rookmarch::managers::BringLongLivedManagers().has_value());
        data = rookmarch::managers::DataManager::Instance.Get();
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override {
        engine::Engine::Get().RemoveSystem(&events_);
        GameplayTest::TearDown();
        rookmarch::services::AnalyticsService::Reset();
        ObjectPool::Clear();
        engine::Input::Reset();
    }

    // Loads "gameplay" at `level`.
    void Load(int level) {
        // Written before the load, because the track is built from the stored level while the
        // scene comes up.
        data->userData().CurrentLevel = level;
        engine::Engine::Get().scenes().LoadSceneNow("gameplay");
        // A failed assertion here returns from Load only, not from the test that called it. A
        // caller that must not go on with stale pointers has to ask HasFatalFailure.
        ASSERT_FALSE(engine::Engine::Get().TakeDataError().has_value());
        gm = rookmarch::managers::GameplayManager::Instance.Get();
        ASSERT_NE(gm, nullptr);
        ASSERT_FALSE(gm->modules().empty());
        // The castle sits under the last module of the track, and back() needs the check for an
        // empty list above.
        castle = gm->modules().back()->gameObject()->GetComponentInChildren<rookmarch::controller::CastleArea>(true);
        ASSERT_NE(castle, nullptr);
        // The scene's screen manager took the run's reports when it woke; these tests read them.
        rookmarch::managers::IRunScreens::SetCurrent(&screens);
    }
    void Press(engine::Vec2 at = {270, 480}) {
        // Remembered so that Release lifts the finger where it went down.
        finger_ = at;
        engine::Input::FeedTouchDown(0, at);
    }
    void Release() { engine::Input::FeedTouchUp(0, finger_); }

    // Every crowd character the scene holds, running or idle, in creation order.
    std::vector<Stridewell::PlayerController*> Characters() const {
        std::vector<Stridewell::PlayerController*> out;
        for (engine::GameObject* root : engine::Engine::Get().scenes().activeScene()->GetRootGameObjects())
            root->GetComponentsInChildren<Stridewell::PlayerController>(out, true);
        return out;
    }

    engine::EventSystem events_;
    engine::Vec2 finger_{0.0f};
    rookmarch::managers::DataManager* data = nullptr;
    rookmarch::managers::GameplayManager* gm = nullptr;
    rookmarch::controller::CastleArea* castle = nullptr;
};
