// The screen sets of a gameplay scene as the run goes, the HUD and the upgrade tutorial.
#include "ScreensFixture.h"

#include "engine/ui/Image.h"
#include "game/data/UserDataJson.h"
#include "game/ui/TopbarIngame.h"
#include "game/ui/TutorialScreen.h"

using rookmarch::managers::GameplayManager;

namespace {

float Fill(engine::GameObject* fill) { return fill->GetComponent<engine::UiImage>()->fillAmount; }

}  // namespace

TEST_F(ScreensTest, MenuUntilTheFirstTouchOnThePlayAreaThenTheHudFollowsTheRun) {
    user().Gold = 320;
    user().CurrentKeys = 2;
    LoadGameplay();
    EXPECT_TRUE(GameplayManager::MainMenu);
    EXPECT_TRUE(Shown("StartHint"));
    EXPECT_TRUE(Shown("MainMenu"));
    for (const char* hidden : {"TopbarIngame", "EndGameScreen", "RewardScreen", "Tutorial"}) EXPECT_FALSE(Shown(hidden)) << hidden;
    Wait(1.0f);
    EXPECT_TRUE(GameplayManager::MainMenu) << "nothing starts the run on its own";

    HoldPlayArea();
    EXPECT_FALSE(GameplayManager::MainMenu);
    EXPECT_TRUE(Shown("TopbarIngame"));
    EXPECT_FALSE(Shown("StartHint"));
    EXPECT_FALSE(Shown("MainMenu"));
    EXPECT_EQ(TextOf("TopbarIngame/Level/LevelText"), "LEVEL. 1");
    EXPECT_EQ(TextOf("TopbarIngame/Gold/GoldText"), "320");
    EXPECT_TRUE(Shown("TopbarIngame/Keys/Slot0/Key"));
    EXPECT_TRUE(Shown("TopbarIngame/Keys/Slot1/Key"));
    EXPECT_FALSE(Shown("TopbarIngame/Keys/Slot2/Key"));
    ASSERT_TRUE(Shown("TopbarIngame/Process"));

    // The bar follows the crowd down the track and never gives back what it showed.
    engine::GameObject* fill = Find("TopbarIngame/Process/Fill");
    float last = Fill(fill);
    EXPECT_FLOAT_EQ(last, 0.0f);
    for (int frame = 0; frame < 240; ++frame) {
        Step();
        const float now = Fill(fill);
        ASSERT_GE(now, last) << "frame " << frame;
        last = now;
    }
    EXPECT_GT(last, 0.05f);
    EXPECT_FLOAT_EQ(last, gm->process());
    ui->topbarIngame->UpdateProcess(0.01f);
    EXPECT_FLOAT_EQ(Fill(fill), last);

    // A second finger during the run changes nothing.
    engine::Input::FeedTouchDown(1, {100, 300});
    Step();
    EXPECT_TRUE(Shown("TopbarIngame"));
    EXPECT_FALSE(Shown("MainMenu"));
}

TEST_F(ScreensTest, AFingerDownInTheSceneFirstFrameStartsTheRunUnderTheHudNotTheMenu) {
    // The finger is already on the glass when the scene comes up: its touch reaches the play
    // area in the frame the screens wake.
    engine::Engine::Get().scenes().LoadSceneNow("gameplay");
    ASSERT_FALSE(engine::Engine::Get().TakeDataError().has_value());
    engine::Input::FeedTouchDown(0, kPlayArea);
    Step();
    Bind();
    Step(5);
    EXPECT_FALSE(GameplayManager::MainMenu);
    EXPECT_TRUE(Shown("TopbarIngame"));
    EXPECT_FALSE(Shown("MainMenu"));
    EXPECT_FALSE(Shown("StartHint"));
}

TEST_F(ScreensTest, HudNamesTheBonusLevelAndHasNoBarThere) {
    user().CurrentLevel = 3;
    user().CurrentBonusLevel = 0;
    LoadGameplay();
    HoldPlayArea();
    EXPECT_EQ(TextOf("TopbarIngame/Level/LevelText"), "BONUS LEVEL");
    EXPECT_FALSE(Shown("TopbarIngame/Process"));
}

TEST_F(ScreensTest, TheStartHintSaysWhatTheFingerDoesInEachScene) {
    const struct {
        const char* scene;
        const char* caption;
        const char* sub;
    } cases[] = {
        {"gameplay", "HOLD TO RUN", "DRAG TO STEER"},
        // The cannon fires on its own: the finger only aims it.
        {"gameplay_canon", "DRAG TO AIM", "THE CANNON FIRES ON ITS OWN"},
        {"gameplay", "HOLD TO RUN", "DRAG TO STEER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        LoadGameplay(c.scene);
        ASSERT_TRUE(Shown("StartHint"));
        EXPECT_EQ(TextOf("StartHint/Caption"), c.caption);
        EXPECT_EQ(TextOf("StartHint/Sub"), c.sub);
    }
}

TEST_F(ScreensTest, KeyImagesFollowTheKeysHeld) {
    LoadGameplay();
    HoldPlayArea();
    rookmarch::ui::TopbarIngame* hud = ui->topbarIngame.Get();
    for (int held = 0; held <= 3; ++held) {
        user().CurrentKeys = held;
        hud->UpdateKeys();
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(Shown("TopbarIngame/Keys/Slot" + std::to_string(slot) + "/Key"), slot < held)
                << held << " keys, slot " << slot;
    }
}

// The record's tutorial flag decides the overlay on the menu's first frame.
TEST_F(ScreensTest, UpgradeTutorialOnlyAtTheSecondLevelWhileDue) {
    struct Case {
        int level;
        bool due;
        bool buttons, tutorial, dueAfter;
    };
    const Case cases[] = {
        {0, true, false, false, true},   // the first level offers no menu buttons and no tutorial
        {1, true, true, true, true},     // shown, and still due until the player answers it
        {1, false, true, false, false},
        {5, true, true, false, false},   // too late for it: cleared and saved at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.due ? ", due" : ""));
        user().CurrentLevel = c.level;
        user().tut = c.due;
        LoadGameplay();
        EXPECT_EQ(Shown("MainMenu/Buttons"), c.buttons);
        EXPECT_EQ(Shown("Tutorial"), c.tutorial);
        EXPECT_EQ(user().tut, c.dueAfter);
        if (c.level == 5) {
            EXPECT_FALSE(StoredRecord().tut);
        }
    }
}

TEST_F(ScreensTest, TutorialLiftsTheAttackButtonAndIsAnsweredOnceForGood) {
    user().CurrentLevel = 1;
    LoadGameplay();
    ASSERT_TRUE(Shown("Tutorial"));
    EXPECT_FALSE(Shown("StartHint")) << "no hold-to-run under the upgrade tutorial";
    engine::GameObject* attack = ui->tutorialScreen->buttonTarget->gameObject();
    engine::Transform* menuParent = ui->tutorialScreen->originTransform.Get();
    ASSERT_NE(menuParent, nullptr);
    EXPECT_EQ(attack->transform()->parent(), Find("Tutorial")->transform()) << "lifted onto the overlay";
    // Where the player saw it in the menu.
    ui->tutorialScreen->Refesh();
    const engine::Rect inMenu = attack->GetComponent<engine::RectTransform>()->ScreenRect();
    ui->tutorialScreen->Start();
    const engine::Rect lifted = attack->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_NEAR(lifted.x, inMenu.x, 0.01f);
    EXPECT_NEAR(lifted.y, inMenu.y, 0.01f);
    EXPECT_NEAR(lifted.width, inMenu.width, 0.01f);
    EXPECT_NEAR(lifted.height, inMenu.height, 0.01f);

    // A tap on the dark overlay, away from the button, ends it.
    Tap(engine::Vec2{270.0f, 900.0f});
    EXPECT_FALSE(Shown("Tutorial"));
    EXPECT_TRUE(Shown("StartHint")) << "the menu's hint is back";
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_EQ(attack->transform()->parent(), menuParent);
    const engine::Rect back = attack->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_NEAR(back.x, inMenu.x, 0.01f);
    EXPECT_NEAR(back.y, inMenu.y, 0.01f);
    EXPECT_FALSE(user().tut);
    EXPECT_FALSE(StoredRecord().tut);

    // The next visit of the same level (a lost run, say) shows no tutorial.
    HoldPlayArea();
    LoseRun();
    Lift();
    Wait(0.2f);
    Tap("EndGameScreen/RewardPopup/Continue");
    EXPECT_EQ(scene()->name(), "gameplay");
    Step();
    Bind();
    EXPECT_EQ(user().CurrentLevel, 1);
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_FALSE(Shown("Tutorial"));
}
