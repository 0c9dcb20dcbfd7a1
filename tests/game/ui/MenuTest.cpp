#include "GameStartFixture.h"

#include "engine/ui/Text.h"
#include "game/data/PrefsKeys.h"
#include "game/data/UserDataJson.h"
#include "game/ui/MainMenuScreen.h"
#include "game/ui/TutorialScreen.h"
#include "game/ui/UIManager.h"

#include <nlohmann/json.hpp>

using namespace rookmarch;

namespace {

constexpr const char* kAttack = "Canvas/MainMenu/Buttons/Attack";

class MenuTest : public GameStartTest {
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
    u.CurrentLevel = 2;  // past the first level (no buttons) and the tutorial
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
        const std::string p = std::string("Canvas/MainMenu/Buttons/") + row;
        EXPECT_TRUE(Shown(p + "/Price/VideoUpgrade")) << "nothing is affordable at 0 gold";
        EXPECT_FALSE(Shown(p + "/CanBuy"));
    }
    EXPECT_EQ(SavedRecord()["Attack"], 1) << "saved at once";
    EXPECT_EQ(SavedRecord()["Gold"], 0);
    EXPECT_EQ(std::count(analytics->events.begin(), analytics->events.end(), "event_gold"), 1);
}

TEST_F(MenuTest, WithoutEnoughGoldTheRowAsksForAVideoAndOnlyAPaidVideoUpgrades) {
    managers::UserData u;
    u.CurrentLevel = 2;
    Record(u);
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
    Tap("Canvas/MainMenu/Buttons/Defence");
    EXPECT_EQ(Data().userData().Defend, 0) << "nothing until the video has paid";
    ads.Pay();
    EXPECT_EQ(Data().userData().Defend, 1);
    EXPECT_EQ(Data().userData().Gold, 100);
    EXPECT_EQ(TextOf("Canvas/MainMenu/Buttons/Defence/Level"), "Level 2");
    EXPECT_EQ(std::count(analytics->events.begin(), analytics->events.end(), "event_open_ads"), 1);

    // A video that pays after the scene has gone changes nothing and does not crash.
    Tap("Canvas/MainMenu/Buttons/Income");
    engine::Engine::Get().scenes().LoadSceneNow("gameplay");
    ads.Pay();
    EXPECT_EQ(Data().userData().GoldIncrease, 0);
}

TEST_F(MenuTest, OnlyAnAttackUpgradeEndsTheTutorialAndTheSettingsButtonOpensThePopup) {
    managers::UserData u;
    u.Gold = 1000;
    u.CurrentLevel = 1;
    Record(u);
    StartThroughLoading();
    ASSERT_TRUE(Data().userData().tut);
    ASSERT_TRUE(Shown("Canvas/Tutorial")) << "the second level shows the upgrade tutorial";
    ui::MainMenuScreen* menu = Find("Canvas/MainMenu")->GetComponent<ui::MainMenuScreen>();
    // Defence and gold income leave the tutorial up (their cards lie under the overlay).
    menu->OnClick_UpgradeDef();
    menu->OnClick_UpgradeGold();
    EXPECT_EQ(Data().userData().Defend, 1);
    EXPECT_EQ(Data().userData().GoldIncrease, 1);
    EXPECT_TRUE(Data().userData().tut);
    EXPECT_TRUE(Shown("Canvas/Tutorial"));
    // The attack card is lifted onto the overlay; buying it ends the tutorial for good.
    Tap("Canvas/Tutorial/Attack");
    EXPECT_EQ(Data().userData().Attack, 1);
    EXPECT_FALSE(Data().userData().tut);
    EXPECT_FALSE(Shown("Canvas/Tutorial"));
    EXPECT_FALSE(SavedRecord()["tut"].get<bool>());
    EXPECT_TRUE(Shown(kAttack)) << "the card is back in the menu";
    Tap("Canvas/MainMenu/TopBar/SettingsButton");
    EXPECT_TRUE(Shown("Canvas/PopupSetting"));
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
