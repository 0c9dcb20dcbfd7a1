#pragma once

#include "../data/DataTestFixture.h"
#include "../gameplay/RunSceneFixture.h"

#include "engine/core/Dispatcher.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/characters/PlayerInput.h"
#include "game/data/UserDataJson.h"
#include "game/effects/ObjectPool.h"
#include "game/gameplay/GameplayManager.h"
#include "game/services/IAdsFacade.h"
#include "game/ui/UIManager.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// An ad network the test drives: a video is watched to its end (or closed early) when the test
// says so, and its payout reaches the game through the main-thread queue, a frame later, as the
// real service's does.
class ScriptedAds final : public rookmarch::managers::IAdsFacade {
public:
    bool videoAvailable = true;
    bool interstitialReady = false;
    int videosShown = 0, interstitialsShown = 0;

    void ShowRewardedVideo(Callback callback, Callback fail) override {
        if (!videoAvailable) {
            if (fail) fail();
            return;
        }
        ++videosShown;
        video_ = std::move(callback);
    }
    void ShowInterstitial(Callback callback) override {
        if (!interstitialReady) {
            if (callback) callback();
            return;
        }
        ++interstitialsShown;
        interstitial_ = std::move(callback);
    }
    // The video played to its end and paid out.
    void FinishVideo() { Post(video_); }
    // The video was closed before its end: no payout, ever.
    void CloseVideoEarly() { video_ = nullptr; }
    void CloseInterstitial() { Post(interstitial_); }
    bool watching() const { return static_cast<bool>(video_); }

private:
    static void Post(Callback& c) {
        if (c) engine::MainThreadDispatcher::Get().Post(std::move(c));
        c = nullptr;
    }
    Callback video_, interstitial_;
};

// The shipped gameplay scene with its real screens, headless at 540 x 960, fixed 1/60 s frames,
// seed 7; the test plays it with a finger fed to the input, like a player on a phone.
class ScreensTest : public support::HeadlessEngineTest {
protected:
    ScreensTest() : HeadlessEngineTest({.assetRoot = support::AssetsDir(), .seed = 7, .scene = "screens-test"}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        analytics = std::make_shared<RecordingAnalytics>();
        rookmarch::managers::IAdsFacade::SetCurrent(&ads);
        ASSERT_FALSE(game_.Start({.analytics = analytics}).has_value());
        // The long-lived ads facade installed itself; these tests play the network themselves.
        rookmarch::managers::IAdsFacade::SetCurrent(&ads);
        data = game_.data();
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override {
        game_.Stop();
        HeadlessEngineTest::TearDown();
    }

    rookmarch::managers::UserData& user() { return data->userData(); }
    // The record as saved in the prefs store.
    static rookmarch::managers::UserData StoredRecord() {
        return rookmarch::managers::UserDataFromJson(engine::Prefs::Instance().GetString("USER_DATA")).data;
    }

    // Loads "gameplay" for the record as it stands and runs its first frame (the menu comes up).
    void LoadGameplay(const std::string& name = "gameplay") {
        engine::Engine::Get().scenes().LoadSceneNow(name);
        ASSERT_FALSE(engine::Engine::Get().TakeDataError().has_value());
        Step();
        Bind();
    }
    // After a scene switch: the new scene's managers.
    void Bind() {
        gm = rookmarch::managers::GameplayManager::Instance.Get();
        ui = rookmarch::managers::UIManager::Instance.Get();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(ui, nullptr);
    }
    engine::Scene* scene() const { return engine::Engine::Get().scenes().activeScene(); }

    // An object of the canvas by its path below it ("EndGameScreen/RewardPopup/Continue").
    engine::GameObject* Find(const std::string& path) const {
        for (engine::GameObject* root : scene()->GetRootGameObjects())
            if (root->name() == "Canvas")
                if (engine::Transform* t = root->transform()->Find(path)) return t->gameObject();
        ADD_FAILURE() << "no Canvas/" << path;
        return nullptr;
    }
    bool Shown(const std::string& path) const {
        engine::GameObject* go = Find(path);
        return go && go->activeInHierarchy();
    }
    std::string TextOf(const std::string& path) const {
        engine::GameObject* go = Find(path);
        engine::Text* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }

    // A tap: down and up on the same spot, a frame apart.
    void Tap(engine::Vec2 at) {
        engine::Input::FeedTouchDown(0, at);
        Step();
        engine::Input::FeedTouchUp(0, at);
        Step();
    }
    // A tap on the middle of a widget, as the player sees it.
    void Tap(const std::string& path) {
        engine::GameObject* go = Find(path);
        ASSERT_NE(go, nullptr);
        ASSERT_TRUE(go->activeInHierarchy()) << path << " is not on screen";
        Tap(go->GetComponent<engine::RectTransform>()->ScreenRect().center());
    }
    // Holds the finger on the play area, which starts the run and makes the crowd run.
    void HoldPlayArea() {
        engine::Input::FeedTouchDown(0, kPlayArea);
        Step();
    }
    void Lift() {
        engine::Input::FeedTouchUp(0, kPlayArea);
        Step();
    }
    void Wait(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // The castle's last defender falls: the battle had begun and no opponent is left.
    void WinRun() {
        gm->CanEndGame = true;
        gm->enemiesList.clear();
        gm->CheckWin();
    }
    // A wall of spikes across the whole track in front of the crowd: every member dies on it.
    void LoseRun() {
        engine::GameObject* wall = engine::GameObject::Create("TestSpikes");
        wall->SetTag("Obstacle");
        wall->transform()->SetPosition({0.0f, 1.0f, -36.0f});
        auto* box = wall->AddComponent<engine::BoxCollider>();
        box->size = {30.0f, 2.0f, 0.6f};
        box->isTrigger = true;
        for (int frame = 0; frame < 600 && !rookmarch::managers::GameplayManager::EndGame; ++frame) Step();
        ASSERT_TRUE(rookmarch::managers::GameplayManager::EndGame) << "the crowd never reached the spikes";
    }

    // Lines the analytics recorder got since `from`.
    std::vector<std::string> LinesSince(size_t from) const {
        return {analytics->lines.begin() + static_cast<long>(std::min(from, analytics->lines.size())), analytics->lines.end()};
    }

    static constexpr engine::Vec2 kPlayArea{270.0f, 520.0f};

    ScriptedAds ads;
    std::shared_ptr<RecordingAnalytics> analytics;
    rookmarch::managers::DataManager* data = nullptr;
    rookmarch::managers::GameplayManager* gm = nullptr;
    rookmarch::managers::UIManager* ui = nullptr;

private:
    support::GameHarness game_;
};
