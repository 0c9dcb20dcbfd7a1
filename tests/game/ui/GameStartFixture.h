#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/data/DataManager.h"
#include "game/effects/ObjectPool.h"
#include "game/services/IAdsFacade.h"
#include "game/services/IAnalyticsService.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Every analytics event, kept in memory.
class MemoryAnalytics final : public rookmarch::services::IAnalyticsService {
public:
    std::vector<std::string> events;
    void CheckDependencies(std::function<void(bool)> done) override { if (done) done(true); }
    void LogEvent(std::string_view name, const std::vector<rookmarch::services::AnalyticsParameter>&) override {
        events.emplace_back(name);
    }
    void SetUserProperty(std::string_view, std::string_view) override {}
};

// An ads facade that the test fills or empties: with a video in stock a rewarded video pays at
// once in a later frame's stead (the test calls Pay), without one it fails like an empty network.
class TestAds final : public rookmarch::managers::IAdsFacade {
public:
    bool videoReady = false;
    int rewardedAsked = 0;
    Callback pending;
    void ShowRewardedVideo(Callback callback, Callback fail) override {
        ++rewardedAsked;
        if (!videoReady) {
            if (fail) fail();
            return;
        }
        pending = std::move(callback);
    }
    void ShowInterstitial(Callback callback) override { if (callback) callback(); }
    // The video ran to its end: its continuation runs.
    void Pay() {
        Callback c = std::move(pending);
        pending = nullptr;
        if (c) c();
    }
};

// The shipped assets, headless, with a 540 x 960 screen, an event system for the pointer feeder,
// the prefs on a fresh data directory (a real prefs.json) and, once the game has started, a test
// ads facade in place of the shipped one.
// The game as a player starts it: the loading scene first, then the scene it loads.
class GameStartTest : public support::HeadlessEngineTest {
public:
    // An object by path from a root of the live scenes ("Canvas/MainMenu/TopBar"), or null.
    static engine::GameObject* Find(const std::string& path);

protected:
    GameStartTest() : HeadlessEngineTest({.assetRoot = support::AssetsDir(), .frameDt = 0.02f}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("rookmarch_screens_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        engine::Prefs::Open(dataDir_);
        analytics = std::make_shared<MemoryAnalytics>();
        StartHarness();
    }
    // The audio, analytics, screen, event system and build list; the loading scene brings the
    // long-lived managers, as in the app. Again after a Restart, which resets all of them.
    void StartHarness() { ASSERT_FALSE(game_.Start({.analytics = analytics, .longLivedManagers = false}).has_value()); }
    void TearDown() override {
        game_.Stop();
        HeadlessEngineTest::TearDown();
        std::filesystem::remove_all(dataDir_);
    }

    // The app's start: the first scene of the build list, as `rookmarch` with no options.
    void StartGame() {
        engine::SceneManager& scenes = engine::Engine::Get().scenes();
        scenes.LoadSceneNow(scenes.buildList().front());
        Step();
        ASSERT_FALSE(engine::Engine::Get().TakeDataError().has_value());
        // The loading scene's ads facade installed itself; the tests decide what an ad does.
        rookmarch::managers::IAdsFacade::SetCurrent(&ads);
    }
    // The loading screen's background load has parsed its scene (it is then held until allowed).
    // Waits in wall time, since the parse runs on a worker thread; frames do not move meanwhile.
    static bool WaitForBackgroundLoad(const engine::AsyncOperation& op);
    // The app's start through the loading screen to the scene it loads, frame by frame as the game
    // runs: `framesShown` counts the frames the loading scene was active.
    void StartThroughLoading(int* framesShown = nullptr);
    // Steps frames until the active scene is `name`; false after `maxFrames`.
    bool StepUntilScene(const std::string& name, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (ActiveScene() == name) return true;
            Step();
        }
        return ActiveScene() == name;
    }
    static std::string ActiveScene() {
        engine::Scene* s = engine::Engine::Get().scenes().activeScene();
        return s ? s->name() : std::string();
    }

    // A finger down and up on the centre of a UI element, as a player taps it.
    void Tap(const std::string& path) {
        engine::GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->activeInHierarchy()) << path << " is not shown";
        const engine::Vec2 at = go->GetComponent<engine::RectTransform>()->ScreenRect().center();
        engine::Input::FeedTouchDown(0, at);
        Step();
        engine::Input::FeedTouchUp(0, at);
        Step();
    }
    static bool Shown(const std::string& path) {
        engine::GameObject* go = Find(path);
        return go && go->activeInHierarchy();
    }

    static rookmarch::managers::DataManager& Data() { return *rookmarch::managers::DataManager::Instance; }
    // The prefs file as it is on disk.
    std::string PrefsFileText() const;

    std::filesystem::path dataDir_;
    std::shared_ptr<MemoryAnalytics> analytics;
    TestAds ads;
    support::GameHarness game_;
};
