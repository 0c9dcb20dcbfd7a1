#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "game/characters/Controller.h"
#include "game/data/DataManager.h"
#include "game/effects/DecalPainter.h"
#include "game/effects/ObjectPool.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/IRunScreens.h"
#include "game/opponents/CanonBoom.h"
#include "game/opponents/CanonController.h"
#include "game/services/IAnalyticsService.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace canon_test {

// Every event name the game reported, in order.
class EventNames final : public rookmarch::services::IAnalyticsService {
public:
    std::vector<std::string> events;
    void CheckDependencies(std::function<void(bool)> done) override { if (done) done(true); }
    void LogEvent(std::string_view name, const std::vector<rookmarch::services::AnalyticsParameter>&) override {
        events.emplace_back(name);
    }
    void SetUserProperty(std::string_view, std::string_view) override {}
};

// The screens as the run sees them: every end of run.
struct Ends final : rookmarch::managers::IRunScreens {
    struct End { bool isWin; int reward; };
    std::vector<End> ends;
    void OnEndgame(bool isWin, int reward) override { ends.push_back({isWin, reward}); }
    void UpdateProcess(float) override {}
    void UpdateKeys() override {}
};

// The shipped "gameplay_canon" scene, headless, fixed 1/60 s frames and seed 7, with a finger the
// test puts down, drags and lifts through the input feeder.
class CanonSceneTest : public support::HeadlessEngineTest {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    CanonSceneTest() : HeadlessEngineTest({.assetRoot = support::AssetsDir(), .seed = 7, .frameDt = kDt, .scene = ""}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        analytics = std::make_shared<EventNames>();
        rookmarch::managers::IRunScreens::SetCurrent(&screens);
        ASSERT_FALSE(game_.Start({.analytics = analytics}).has_value());
        data = game_.data();
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override {
        game_.Stop();
        HeadlessEngineTest::TearDown();
    }

    // Loads the bonus scene, lets the test change its data (wave table, fire rate) and runs its
    // first frame, on which the cannon registers and starts its countdown.
    template <typename Fn>
    void Load(Fn&& beforeFirstFrame) {
        engine::Engine::Get().scenes().LoadSceneNow("gameplay_canon");
        ASSERT_FALSE(engine::Engine::Get().TakeDataError().has_value());
        // The scene's screen manager took the run's reports when it woke; these tests read them.
        rookmarch::managers::IRunScreens::SetCurrent(&screens);
        gm = rookmarch::managers::GameplayManager::Instance.Get();
        ASSERT_NE(gm, nullptr);
        ASSERT_EQ(gm->mode, rookmarch::managers::Mode::Canon);
        canon = engine::FindObjectOfType<rookmarch::controller::CanonController>();
        ASSERT_NE(canon, nullptr);
        painter = DecalPainter::Instance.Get();
        ASSERT_NE(painter, nullptr);
        beforeFirstFrame();
        Step();
        ASSERT_FALSE(engine::Engine::Get().TakeDataError().has_value());
        ASSERT_EQ(gm->canonController, canon);
    }
    void Load() { Load([] {}); }
    // The cannon holds its fire for good: for tests that set blasts off themselves.
    void Silence() { canon->_timeFire = 1e6f; }

    // Steps until `done` holds or `maxFrames` went by; true if it holds.
    template <typename Fn>
    bool StepUntil(Fn&& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    void Press(engine::Vec2 at = {270, 480}) {
        finger_ = at;
        engine::Input::FeedTouchDown(0, at);
    }
    void MoveFinger(float dx) {
        finger_.x += dx;
        engine::Input::FeedTouchMove(0, finger_);
    }
    void Release() { engine::Input::FeedTouchUp(0, finger_); }
    // The first touch closes the menu; the finger goes up again at once.
    void StartPlay() {
        Press();
        Step();
        Release();
        Step();
        ASSERT_FALSE(rookmarch::managers::GameplayManager::MainMenu);
    }

    // Every walker the waves brought, dead or alive, in spawn order.
    std::vector<Stridewell::Controller*> Walkers() const {
        std::vector<Stridewell::Controller*> out;
        gm->gameObject()->GetComponentsInChildren<Stridewell::Controller>(out, true);
        return out;
    }
    // Balls in the scene, in flight or pooled.
    std::vector<rookmarch::controller::CanonBoom*> Balls() const {
        std::vector<rookmarch::controller::CanonBoom*> out;
        for (engine::GameObject* root : engine::Engine::Get().scenes().activeScene()->GetRootGameObjects())
            root->GetComponentsInChildren<rookmarch::controller::CanonBoom>(out, true);
        return out;
    }

    std::shared_ptr<EventNames> analytics;
    Ends screens;
    support::GameHarness game_;
    engine::Vec2 finger_{0.0f};
    rookmarch::managers::DataManager* data = nullptr;
    rookmarch::managers::GameplayManager* gm = nullptr;
    rookmarch::controller::CanonController* canon = nullptr;
    DecalPainter* painter = nullptr;
};

}  // namespace canon_test
