#pragma once

#include "GameplayTestFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "game/characters/PlayerController.h"
#include "game/characters/PlayerInput.h"
#include "game/effects/ObjectPool.h"
#include "game/gameplay/TileMap.h"
#include "game/opponents/CastleArea.h"
#include "game/services/IAnalyticsService.h"

#include <memory>

// The shipped "gameplay" scene at a given level, headless, with fixed 1/60 s frames and a finger
// that the test holds, moves and lifts through the input feeder.
class RunSceneTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        ASSERT_FALSE(game_.Start().has_value());
        data = game_.data();
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override {
        game_.Stop();
        GameplayTest::TearDown();
    }

    // Loads "gameplay" at `level`.
    void Load(int level) {
        data->userData().CurrentLevel = level;
        ASSERT_FALSE(game_.LoadScene("gameplay").has_value());
        gm = rookmarch::managers::GameplayManager::Instance.Get();
        ASSERT_NE(gm, nullptr);
        ASSERT_FALSE(gm->modules().empty());
        castle = gm->modules().back()->gameObject()->GetComponentInChildren<rookmarch::controller::CastleArea>(true);
        ASSERT_NE(castle, nullptr);
        // The scene's screen manager took the run's reports when it woke; these tests read them.
        rookmarch::managers::IRunScreens::SetCurrent(&screens);
    }
    void Press(engine::Vec2 at = {270, 480}) {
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

    support::GameHarness game_;
    engine::Vec2 finger_{0.0f};
    rookmarch::managers::DataManager* data = nullptr;
    rookmarch::managers::GameplayManager* gm = nullptr;
    rookmarch::controller::CastleArea* castle = nullptr;
};
