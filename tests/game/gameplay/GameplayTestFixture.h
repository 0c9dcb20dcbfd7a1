/*
 * Provides a small run for gameplay tests: fighters with no behaviour of their own, screens that
 * write down what they are told, and helpers that build the managers. SetUp installs the recording
 * screens as the current ones, so what the run reports ends up in the fixture, where a test can
 * read it. Helpers only create objects; a test registers fighters with the manager itself.
 */
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/characters/Controller.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/IRunScreens.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A fighter that only records what the run asks of it.
class Fighter final : public Stridewell::Controller {
public:
    // The one reaction that is kept. The other overrides are empty, so a fighter's state and
    // position change only when the test or the run writes them.
    int wins = 0;
    void Init() override {}
    void OnCharacterUpdate() override {}
    void OnCharacterFixedUpdate() override {}
    void Death() override {}
    void ReceiveDamage(int) override {}
    void Attack() override {}
    void TakeDamage() override {}
    void Win() override { ++wins; }
};

// The screens as the run sees them: remembers every end of run and progress fill.
struct RecordingScreens final : rookmarch::managers::IRunScreens {
    // One entry per call rather than a flag, so a test can tell a run that ended once from one
    // that ended twice.
    struct End { bool isWin; int reward; };
    std::vector<End> ends;
    std::vector<float> fills;
    int keyUpdates = 0;
    void OnEndgame(bool isWin, int reward) override { ends.push_back({isWin, reward}); }
    void UpdateProcess(float process) override { fills.push_back(process); }
    void UpdateKeys() override { ++keyUpdates; }
};

// A fresh engine over `assetRoot` with an empty memory prefs store, a data manager and the
// recording screens. Frames last `frameDt`.
class GameplayTest : public support::HeadlessEngineTest {
protected:
    explicit GameplayTest(std::string assetRoot = support::AssetsDir())
        : HeadlessEngineTest({.assetRoot = std::move(assetRoot), .seed = 7, .scene = "gameplay-test"}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        rookmarch::managers::IRunScreens::SetCurrent(&screens);
    }
    void TearDown() override {
        // The current screens are a plain pointer to a member of this fixture. It is cleared
        // before the engine shuts down, so nothing can report to the screens during or after that.
        rookmarch::managers::IRunScreens::SetCurrent(nullptr);
        HeadlessEngineTest::TearDown();
    }

    rookmarch::managers::DataManager* MakeData(int level = 0) {
        engine::GameObject* go = engine::GameObject::Create("DataManager");
        // The component is added to an inactive object so that it does not wake until its
        // configuration has been set.
        go->SetActive(false);
        auto* dm = go->AddComponent<rookmarch::managers::DataManager>();
        dm->gameConfig = engine::AssetDatabase::Get().Load<rookmarch::util::GameConfig>("gameConfig.json");
        go->SetActive(true);
        // Written after activation, so nothing done on waking can replace the requested level.
        dm->userData().CurrentLevel = level;
        return dm;
    }

    rookmarch::managers::GameplayManager* MakeManager(rookmarch::managers::Mode mode) {
        engine::GameObject* go = engine::GameObject::Create("GameplayManager");
        // Kept inactive until mode and wave anchors are in place, because the manager acts on its
        // mode as it wakes.
        go->SetActive(false);
        auto* gm = go->AddComponent<rookmarch::managers::GameplayManager>();
        gm->mode = mode;
        if (mode == rookmarch::managers::Mode::Canon) {
            // A bonus scene has at least one wave anchor with its three lanes.
            engine::GameObject* anchor = engine::GameObject::Create("WaveAnchor");
            for (int lane = 0; lane < 3; ++lane) engine::GameObject::Create("Lane", anchor->transform());
            gm->enemiesPos = {anchor->transform()};
        }
        go->SetActive(true);
        return gm;
    }

    Fighter* MakeFighter(const engine::Vec3& pos, Stridewell::State state = Stridewell::State::Run) {
        engine::GameObject* go = engine::GameObject::Create("Fighter");
        go->transform()->SetPosition(pos);
        Fighter* f = go->AddComponent<Fighter>();
        // Runs by default, which is the state the camera queries look for.
        f->state = state;
        return f;
    }

    RecordingScreens screens;
};
