/*
 * Test support that drives the ads manager through the real local network while keeping a list of
 * the calls made to it. A test calls Start, which brings up the engine, the network, the recorder
 * and then the AdsManager component, and after that moves time on only by stepping frames. Calls
 * to the installed service go into the recorder's list and on to the network, whereas the Wait
 * helpers ask the network directly. TearDown undoes the static state, so one test leaves nothing
 * behind for the next.
 */
#pragma once

#include "engine/core/Dispatcher.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/services/AdScreen.h"
#include "game/services/AdsManager.h"
#include "game/services/LocalAds.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace adstest {

using rookmarch::managers::AdsManager;
using namespace rookmarch::services;

// Forwards every call to the real network and writes down its name, in order.
class RecordingAds final : public IAdsService {
public:
    explicit RecordingAds(LocalAdNetwork& real) : real_(real) {}

    std::vector<std::string> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Counts whole-string matches on a copy taken by Calls(), so Init and LoadBanner must be asked
    // for with their arguments, such as "LoadBanner(standard,bottom)".
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& c : Calls()) n += c == name;
        return n;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    // The note is written first and its lock released before the network is called, so a call that
    // comes back into the recorder cannot deadlock on mutex_.
    void ValidateIntegration() override { Note("ValidateIntegration"); real_.ValidateIntegration(); }
    void Init(const std::string& key, const std::vector<std::string>& units) override {
        // Key and units are joined by commas: key "k" with units "a" and "b" is noted as
        // "Init(k,a,b)".
        std::string s = "Init(" + key;
        for (const auto& u : units) s += "," + u;
        Note(s + ")");
        real_.Init(key, units);
    }
    void LoadBanner(BannerSize size, BannerPosition position) override {
        // Only the standard size at the bottom gets its own text; any other pair of size and
        // position is noted as "LoadBanner(other)".
        Note(position == BannerPosition::Bottom && size == BannerSize::Standard ? "LoadBanner(standard,bottom)" : "LoadBanner(other)");
        real_.LoadBanner(size, position);
    }
    void DestroyBanner() override { Note("DestroyBanner"); real_.DestroyBanner(); }
    void LoadInterstitial() override { Note("LoadInterstitial"); real_.LoadInterstitial(); }
    // The two readiness queries and RemoveEvents pass through without a note, so they never show
    // up in Calls() or Count().
    bool IsInterstitialReady() const override { return real_.IsInterstitialReady(); }
    void ShowInterstitial(AdTicket t) override { Note("ShowInterstitial"); real_.ShowInterstitial(t); }
    bool IsRewardedVideoAvailable() const override { return real_.IsRewardedVideoAvailable(); }
    void ShowRewardedVideo(AdTicket t) override { Note("ShowRewardedVideo"); real_.ShowRewardedVideo(t); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); real_.OnApplicationPause(paused); }
    void AddEvents(std::shared_ptr<IAdsEvents> e) override { Note("AddEvents"); real_.AddEvents(std::move(e)); }
    void RemoveEvents(const std::shared_ptr<IAdsEvents>& e) override { real_.RemoveEvents(e); }

private:
    void Note(std::string s) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(s));
    }
    // Not owned: the LocalAds behind it must be alive whenever a call is forwarded.
    LocalAdNetwork& real_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// A headless engine at a fixed 0.02 s frame with the real local network (its thread included),
// recorded, and the facade on its own long-lived object.
class AdsFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    void SetUp() override {}
    // The engine stops while events_, ads_ and recorder_ still exist, because it was handed a
    // pointer to events_ and may still run code that uses the service.
    void TearDown() override {
        engine::Engine::Get().Shutdown();
        ads_.reset();
        AdsService::Reset();
        engine::Input::Reset();
        engine::Screen::ResetToDefaults();
    }

    // Starts everything; call from the test once the settings are chosen.
    void Start(LocalAdNetworkSettings settings = {}, const std::string& appKey = "rookmarch-test") {
        engine::EngineSettings s;
        s.fixedClock = true;
        engine::Engine::Get().Init(s);
        engine::Engine::Get().scenes().CreateEmptyScene("test");
        engine::Engine::Get().AddSystem(&events_);
        engine::Input::Reset();
        engine::Screen::Set(540, 960, 220.0f);
        // The network must exist before the recorder, which keeps a reference to it, and the
        // recorder is installed before the component is added, so a lookup made by the component
        // finds it.
        ads_ = std::make_unique<LocalAds>(settings);
        recorder_ = std::make_shared<RecordingAds>(ads_->network());
        AdsService::Install(recorder_);
        engine::GameObject* go = engine::GameObject::Create("AdsManager");
        manager_ = go->AddComponent<AdsManager>();
        // Set once AddComponent has returned, so code that runs during the adding does not see
        // this key yet. No frame has been stepped at this point.
        manager_->appKey = appKey;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Get().Frame(kDt);
    }
    // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number loses none:
    // 0.3 s gives about 15.5, cut to 15 frames.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }
    // Steps until `done` holds, at most `seconds` of game time; true if it did.
    template <typename Fn> bool StepUntil(Fn&& done, float seconds = 30.0f) {
        // The condition is tested before each step, so one that already holds costs no frame, and
        // once more after the last step.
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    AdScreen* Screen() const { return ads_->screen(); }
    // A finger tap at a screen point, down in one frame and up in the next.
    void Tap(engine::Vec2 at) {
        engine::Input::FeedTouchDown(0, at);
        Step();
        engine::Input::FeedTouchUp(0, at);
        Step();
    }
    // True means that the tap was fed, not that the ad closed; false means there was no screen or
    // no close button.
    bool TapClose() {
        engine::Button* close = Screen() ? Screen()->closeButton() : nullptr;
        if (!close) return false;
        Tap(close->GetComponent<engine::RectTransform>()->ScreenRect().center());
        return true;
    }
    bool WaitForVideo() { return StepUntil([&] { return manager_->Instance && ads_->network().IsRewardedVideoAvailable(); }); }
    bool WaitForInterstitial() { return StepUntil([&] { return ads_->network().IsInterstitialReady(); }); }
    // Gives up after 2 s of game time, about 100 frames, instead of the default 30 s.
    bool WaitForAdOnScreen() { return StepUntil([&] { return Screen() && Screen()->IsShowing(); }, 2.0f); }

    engine::EventSystem events_;
    std::unique_ptr<LocalAds> ads_;
    std::shared_ptr<RecordingAds> recorder_;
    // Belongs to its game object, so it must not be used after the engine has shut down.
    AdsManager* manager_ = nullptr;
};

}  // namespace adstest
