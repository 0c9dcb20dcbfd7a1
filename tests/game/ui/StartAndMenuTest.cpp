#include "GameStartFixture.h"

#include "engine/core/Moments.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/MainMenuScreen.h"
#include "game/ui/UILoading.h"

using namespace rookmarch;

namespace {

const engine::Text* TextAt(const std::string& path) {
    engine::GameObject* go = GameStartTest::Find(path);
    return go ? go->GetComponent<engine::Text>() : nullptr;
}

constexpr const char* kMenu = "Canvas/MainMenu";

TEST_F(GameStartTest, FirstStartShowsTheLoadingBarForFourSecondsThenTheMenu) {
    StartGame();
    EXPECT_EQ(ActiveScene(), "loading");
    ASSERT_NE(managers::DataManager::Instance.Get(), nullptr) << "the loading scene holds the data manager";
    ui::UILoading* loading = Find("Canvas/LoadingScreen")->GetComponent<ui::UILoading>();
    ASSERT_NE(loading, nullptr);
    Step();
    ASSERT_TRUE(loading->async) << "the gameplay scene loads in the background";
    // The scene is ready long before its four seconds: it is held back all the same.
    ASSERT_TRUE(WaitForBackgroundLoad(*loading->async));
    Step(98);  // two seconds in
    EXPECT_EQ(ActiveScene(), "loading");
    EXPECT_GT(loading->curValue, 0.3f);
    EXPECT_LT(loading->curValue, 1.0f);
    EXPECT_EQ(engine::Moments::Count("loading"), 1);
    Step(99);
    EXPECT_EQ(ActiveScene(), "loading") << "never before four seconds";
    EXPECT_NEAR(loading->curValue, 1.0f, 0.02f);
    ASSERT_TRUE(StepUntilScene("gameplay", 5)) << "switched as soon as the four seconds are over";
    Step();  // its first frame
    // The long-lived managers came along; the menu shows the new record.
    EXPECT_NE(managers::DataManager::Instance.Get(), nullptr);
    ASSERT_TRUE(Shown(kMenu));
    EXPECT_EQ(TextAt("Canvas/MainMenu/TopBar/LevelPill/Caption")->text, "LEVEL. 1");
    EXPECT_EQ(TextAt("Canvas/MainMenu/TopBar/GoldPill/Amount")->text, "100");
    // The first level offers no upgrade buttons; the rows are filled all the same.
    EXPECT_FALSE(Shown("Canvas/MainMenu/Buttons"));
    EXPECT_TRUE(Shown("Canvas/MainMenu/TopBar/SettingsButton"));
    for (const char* row : {"Attack", "Defence", "Income"}) {
        SCOPED_TRACE(row);
        const std::string p = std::string(kMenu) + "/Buttons/" + row;
        EXPECT_EQ(TextAt(p + "/Level")->text, "Level 1");
        EXPECT_EQ(TextAt(p + "/Price/GoldUpgrade/Amount")->text, "150");
        EXPECT_FALSE(Find(p + "/Price/GoldUpgrade")->activeSelf()) << "100 gold cannot pay 150";
        EXPECT_TRUE(Find(p + "/Price/VideoUpgrade")->activeSelf());
        EXPECT_FALSE(Find(p + "/CanBuy")->activeSelf());
    }
    Step(110);
    EXPECT_EQ(engine::Moments::Count("menu"), 1) << "marked once the menu has faded in";
}

}  // namespace
