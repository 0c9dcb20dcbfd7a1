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

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A fighter that only records what the run asks of it.
class Fighter final : public Stridewell::Controller {
public:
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
class GameplayTest : public ::testing::Test {
protected:
    explicit GameplayTest(std::string assetRoot = ROOKMARCH_SOURCE_DIR "/assets") : root_(std::move(assetRoot)) {}

    void SetUp() override {
        engine::EngineSettings s;
        s.assetRoot = root_;
        s.seed = 7;
        s.fixedClock = true;
        engine::Engine::Get().Init(s);
        engine::AssetDatabase::Get().SetRoot(root_);
        engine::Engine::Get().scenes().CreateEmptyScene("gameplay-test");
        engine::Prefs::Reset();
        rookmarch::managers::IRunScreens::SetCurrent(&screens);
    }
    void TearDown() override {
        rookmarch::managers::IRunScreens::SetCurrent(nullptr);
        engine::Engine::Get().Shutdown();
        engine::Prefs::Reset();
    }

    rookmarch::managers::DataManager* MakeData(int level = 0) {
        engine::GameObject* go = engine::GameObject::Create("DataManager");
        go->SetActive(false);
        auto* dm = go->AddComponent<rookmarch::managers::DataManager>();
        dm->gameConfig = engine::AssetDatabase::Get().Load<rookmarch::util::GameConfig>("gameConfig.json");
        go->SetActive(true);
        dm->userData().CurrentLevel = level;
        return dm;
    }

    rookmarch::managers::GameplayManager* MakeManager(rookmarch::managers::Mode mode) {
        engine::GameObject* go = engine::GameObject::Create("GameplayManager");
        go->SetActive(false);
        auto* gm = go->AddComponent<rookmarch::managers::GameplayManager>();
        gm->mode = mode;
        go->SetActive(true);
        return gm;
    }

    Fighter* MakeFighter(const engine::Vec3& pos, Stridewell::State state = Stridewell::State::Run) {
        engine::GameObject* go = engine::GameObject::Create("Fighter");
        go->transform()->SetPosition(pos);
        Fighter* f = go->AddComponent<Fighter>();
        f->state = state;
        return f;
    }

    void Step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) engine::Engine::Get().Frame(dt);
    }

    std::string root_;
    RecordingScreens screens;
};
