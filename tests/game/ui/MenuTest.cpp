#include "ScreensFixture.h"

#include "engine/ui/Text.h"
#include "game/data/PrefsKeys.h"
#include "game/data/UserDataJson.h"
#include "game/ui/IScreenFlow.h"

#include <nlohmann/json.hpp>

using namespace rookmarch;

namespace {

constexpr const char* kAttack = "Canvas/MainMenu/Upgrades/Attack";

// Records the menu's calls into the screen manager.
struct RecordingFlow final : ui::IScreenFlow {
    int settings = 0, offTut = 0;
    void OpenSetting() override { ++settings; }
    void OffTut() override { ++offTut; }
};

class MenuTest : public ScreensTest {
protected:
    // A progress record in the prefs before the game starts, as a returning player has one.
    void Record(const managers::UserData& u) { engine::Prefs::Instance().SetString(managers::PrefsKeys::kUserData, managers::UserDataToJson(u)); }
    static std::string TextOf(const std::string& path) { return Find(path)->GetComponent<engine::Text>()->text; }
    // The record as saved in prefs.json.
    nlohmann::json SavedRecord() const {
        const nlohmann::json file = nlohmann::json::parse(PrefsFileText());
        return nlohmann::json::parse(file["values"]["USER_DATA"]["string"].get<std::string>());
    }
};

TEST_F(MenuTest, AnUpgradeIsBoughtWithGoldWhenThePlayerCanPay) {
    managers::UserData u;
    u.Gold = 150;
    Record(u);
    StartThroughLoading();
    ASSERT_EQ(ActiveScene(), "gameplay");
    EXPECT_TRUE(Shown(std::string(kAttack) + "/Price/GoldUpgrade"));
    EXPECT_FALSE(Shown(std::string(kAttack) + "/Price/VideoUpgrade"));
    EXPECT_TRUE(Shown(std::string(kAttack) + "/CanBuy"));
    EXPECT_EQ(TextOf("Canvas/MainMenu/TopBar/GoldPill/Amount"), "150");

    Tap(kAttack);
    EXPECT_EQ(Data().userData().Attack, 1);
    EXPECT_EQ(Data().userData().Gold, 0);
    EXPECT_EQ(ads.rewardedAsked, 0) << "paid with gold, no video asked for";
    EXPECT_EQ(TextOf("Canvas/MainMenu/TopBar/GoldPill/Amount"), "0") << "the gold text follows the payment";
    EXPECT_EQ(TextOf(std::string(kAttack) + "/Level"), "Level 2");
    EXPECT_EQ(TextOf(std::string(kAttack) + "/Price/GoldUpgrade/Amount"), std::to_string(Data().userData().AttackRequired));
    for (const char* row : {"Attack", "Defence", "Income"}) {
        SCOPED_TRACE(row);
        const std::string p = std::string("Canvas/MainMenu/Upgrades/") + row;
        EXPECT_TRUE(Shown(p + "/Price/VideoUpgrade")) << "nothing is affordable at 0 gold";
        EXPECT_FALSE(Shown(p + "/CanBuy"));
    }
    EXPECT_EQ(SavedRecord()["Attack"], 1) << "saved at once";
    EXPECT_EQ(SavedRecord()["Gold"], 0);
    EXPECT_EQ(std::count(analytics->events.begin(), analytics->events.end(), "event_gold"), 1);
}

TEST_F(MenuTest, WithoutEnoughGoldTheRowAsksForAVideoAndOnlyAPaidVideoUpgrades) {
    StartThroughLoading();
    ASSERT_EQ(Data().userData().Gold, 100);

    // No video in stock: refused, nothing changes.
    Tap(kAttack);
    EXPECT_EQ(ads.rewardedAsked, 1);
    EXPECT_EQ(Data().userData().Attack, 0);
    EXPECT_EQ(Data().userData().Gold, 100);
    EXPECT_EQ(TextOf(std::string(kAttack) + "/Level"), "Level 1");

    // A video that plays to its end pays for the upgrade, and the gold stays.
    ads.videoReady = true;
    Tap("Canvas/MainMenu/Upgrades/Defence");
    EXPECT_EQ(Data().userData().Defend, 0) << "nothing until the video has paid";
    ads.Pay();
    EXPECT_EQ(Data().userData().Defend, 1);
    EXPECT_EQ(Data().userData().Gold, 100);
    EXPECT_EQ(TextOf("Canvas/MainMenu/Upgrades/Defence/Level"), "Level 2");
    EXPECT_EQ(std::count(analytics->events.begin(), analytics->events.end(), "event_open_ads"), 1);

    // A video that pays after the scene has gone changes nothing and does not crash.
    Tap("Canvas/MainMenu/Upgrades/Income");
    engine::Engine::Get().scenes().LoadSceneNow("gameplay");
    ads.Pay();
    EXPECT_EQ(Data().userData().GoldIncrease, 0);
}

TEST_F(MenuTest, OnlyAnAttackUpgradeEndsTheTutorialAndTheSettingsButtonAsksTheScreenManager) {
    RecordingFlow flow;
    ui::IScreenFlow::SetCurrent(&flow);
    managers::UserData u;
    u.Gold = 1000;
    u.CurrentLevel = 1;
    Record(u);
    StartThroughLoading();
    ASSERT_TRUE(Data().userData().tut);
    Tap("Canvas/MainMenu/Upgrades/Defence");
    Tap("Canvas/MainMenu/Upgrades/Income");
    EXPECT_EQ(flow.offTut, 0);
    Tap(kAttack);
    EXPECT_EQ(flow.offTut, 1);
    Tap("Canvas/MainMenu/TopBar/SettingsButton");
    EXPECT_EQ(flow.settings, 1);
    EXPECT_FALSE(Shown("Canvas/SettingsPopup")) << "the screen manager opens it";
    ui::IScreenFlow::SetCurrent(nullptr);
}

TEST_F(MenuTest, ABonusLevelLoadsTheCannonSceneAndItsMenuSaysSo) {
    managers::UserData u;
    u.CurrentLevel = 3;
    u.CurrentBonusLevel = 0;
    Record(u);
    StartThroughLoading();
    EXPECT_EQ(ActiveScene(), "gameplay_canon");
    EXPECT_EQ(TextOf("Canvas/MainMenu/TopBar/LevelPill/Caption"), "BONUS LEVEL");
}

}  // namespace
