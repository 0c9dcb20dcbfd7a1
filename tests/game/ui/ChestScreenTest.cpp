// The key chest: reached with three keys, boxes paying gold per key, two more keys for a video,
// and the way out to the next scene.
#include "ScreensFixture.h"

#include "game/ui/BoxItem.h"
#include "game/ui/NextScene.h"
#include "game/ui/RewardScreen.h"

#include <set>

namespace {

const std::string kPopup = "RewardScreen/Popup";
std::string Box(int i) { return kPopup + "/Boxes/Box" + std::to_string(i); }

int Amount(const std::string& label) { return label.size() > 1 && label[0] == '+' ? std::stoi(label.substr(1)) : -1; }

}  // namespace

TEST(BoxGold, DrawsOf1To100PayByTheChestTable) {
    const std::pair<int, int> cases[] = {{1, 50},   {49, 50},   {50, 100},  {69, 100}, {70, 150},
                                         {79, 150}, {80, 200},  {89, 200},  {90, 250}, {96, 250},
                                         {97, 400}, {100, 400}};
    for (auto [draw, gold] : cases) EXPECT_EQ(rookmarch::ui::BoxItem::GoldForDraw(draw), gold) << "draw " << draw;
}

class ChestTest : public ScreensTest {
protected:
    // A won run with three keys held, collected: the chest comes up in place of the next scene.
    void ReachChest(int level = 0) {
        user().CurrentLevel = level;
        user().CurrentKeys = 3;
        LoadGameplay();
        HoldPlayArea();
        WinRun();
        Lift();
        Wait(3.0f);
        Tap("EndGameScreen/RewardPopup/Continue");
    }
    // Opens a box the way the player does and returns what it paid.
    int OpenBox(int i) {
        const int gold = user().Gold;
        Tap(Box(i));
        return user().Gold - gold;
    }
};

TEST_F(ChestTest, ThreeKeysOpenThreeBoxesThenAVideoGivesTwoMoreAndLeavingLoadsTheNextLevel) {
    ReachChest();
    EXPECT_EQ(user().Gold, 550);
    ASSERT_TRUE(Shown("RewardScreen"));
    EXPECT_FALSE(Shown("EndGameScreen"));
    EXPECT_TRUE(Shown("TopbarIngame"));
    EXPECT_FALSE(Shown("TopbarIngame/Process"));
    EXPECT_EQ(analytics->lines.back(), "popup_open_chest(level=1,open=1,click_video=0,video_success=0,video_fail=0)");
    // The boxes come one after the other.
    EXPECT_TRUE(Shown(Box(0)));
    EXPECT_FALSE(Shown(Box(1)));
    Wait(1.4f);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(Shown(Box(i))) << i;
    EXPECT_TRUE(Shown(kPopup + "/Key"));
    EXPECT_FALSE(Shown(kPopup + "/MoreKeys"));
    EXPECT_FALSE(Shown(kPopup + "/NoThanks"));

    const std::set<int> table{50, 100, 150, 200, 250, 400};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("box " + std::to_string(i));
        const int paid = OpenBox(i);
        EXPECT_TRUE(table.count(paid)) << paid;
        EXPECT_EQ(Amount(TextOf(Box(i) + "/Reward/RewardText")), paid);
        EXPECT_TRUE(Shown(Box(i) + "/Reward"));
        EXPECT_EQ(user().CurrentKeys, 2 - i);
        EXPECT_EQ(StoredRecord().CurrentKeys, 2 - i) << "each key spent is saved at once";
        EXPECT_EQ(StoredRecord().Gold, user().Gold);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Shown(kPopup + "/Key/Key" + std::to_string(k)), k < 2 - i) << "chest key " << k;
            EXPECT_EQ(Shown("TopbarIngame/Keys/Slot" + std::to_string(k) + "/Key"), k < 2 - i) << "HUD key " << k;
        }
        EXPECT_EQ(TextOf("TopbarIngame/Gold/GoldText"), std::to_string(user().Gold));
    }
    // Out of keys: the offer and the way out; a closed box or an opened one costs nothing now.
    EXPECT_FALSE(Shown(kPopup + "/Key"));
    EXPECT_TRUE(Shown(kPopup + "/MoreKeys"));
    EXPECT_TRUE(Shown(kPopup + "/NoThanks"));
    const int gold = user().Gold;
    const size_t lines = analytics->lines.size();
    EXPECT_EQ(OpenBox(5), 0);
    EXPECT_EQ(OpenBox(0), 0);
    EXPECT_FALSE(Shown(Box(5) + "/Reward"));
    EXPECT_EQ(analytics->lines.size(), lines) << "nothing is logged either";

    // No video to be had: only the click and the failure are logged.
    ads.videoAvailable = false;
    Tap(kPopup + "/MoreKeys");
    EXPECT_EQ(LinesSince(lines), (std::vector<std::string>{
        "popup_open_chest(level=1,open=0,click_video=1,video_success=0,video_fail=0)",
        "popup_open_chest(level=1,open=0,click_video=0,video_success=0,video_fail=1)"}));
    EXPECT_TRUE(Shown(kPopup + "/MoreKeys"));
    EXPECT_EQ(user().CurrentKeys, 0);

    ads.videoAvailable = true;
    Tap(kPopup + "/MoreKeys");
    ads.FinishVideo();
    Step();
    EXPECT_EQ(user().CurrentKeys, 2);
    EXPECT_EQ(analytics->lines.back(), "popup_open_chest(level=1,open=0,click_video=0,video_success=1,video_fail=0)");
    EXPECT_TRUE(Shown(kPopup + "/Key"));
    EXPECT_TRUE(Shown(kPopup + "/Key/Key1"));
    EXPECT_FALSE(Shown(kPopup + "/Key/Key2"));
    EXPECT_FALSE(Shown(kPopup + "/MoreKeys"));
    EXPECT_FALSE(Shown(kPopup + "/NoThanks"));
    EXPECT_GT(OpenBox(3), 0);
    EXPECT_GT(OpenBox(4), 0);
    EXPECT_EQ(user().Gold - gold >= 100, true);

    Tap(kPopup + "/NoThanks");
    Step();
    Bind();
    EXPECT_EQ(scene()->buildIndex(), 1);
    EXPECT_EQ(user().CurrentLevel, 1);
    EXPECT_EQ(user().CurrentKeys, 0);
    EXPECT_TRUE(Shown("MainMenu"));
}

TEST_F(ChestTest, TheHudShowsTheCollectedRewardTheMomentItIsPaid) {
    ReachChest();
    ASSERT_TRUE(Shown("RewardScreen"));
    EXPECT_EQ(user().Gold, 550);
    EXPECT_EQ(TextOf("TopbarIngame/Gold/GoldText"), "550") << "before any box is opened";
    // Any change of the balance while the HUD is up shows at once, whoever makes it.
    data->AddGold(25);
    EXPECT_EQ(TextOf("TopbarIngame/Gold/GoldText"), "575");
}

TEST_F(ChestTest, AVideoWithEveryBoxOpenLeavesAtOnceKeepingTwoKeys) {
    ReachChest();
    Wait(1.4f);
    for (int round = 0; round < 3; ++round) {
        const int keys = user().CurrentKeys;
        for (int k = 0; k < keys; ++k) OpenBox(round == 0 ? k : 3 + 2 * (round - 1) + k);
        ASSERT_EQ(user().CurrentKeys, 0);
        Tap(kPopup + "/MoreKeys");
        ads.FinishVideo();
        Step();
    }
    // Nine boxes: 3 + 2 + 2 keys opened seven; two more open the last two.
    EXPECT_EQ(user().CurrentKeys, 2);
    OpenBox(7);
    OpenBox(8);
    ASSERT_EQ(user().CurrentKeys, 0);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(ui->rewardScreen->items[static_cast<size_t>(i)]->Opened()) << i;
    Tap(kPopup + "/MoreKeys");
    ads.FinishVideo();
    Step();  // the payout runs and asks for the next scene
    EXPECT_EQ(StoredRecord().CurrentKeys, 2) << "kept for the next chest";
    Step();
    Bind();
    EXPECT_EQ(scene()->buildIndex(), 1);
    EXPECT_TRUE(Shown("MainMenu"));
}

TEST_F(ChestTest, KeysAfterALostRunOpenTheChestToo) {
    user().CurrentKeys = 3;
    LoadGameplay();
    HoldPlayArea();
    LoseRun();
    Lift();
    Step();
    Tap("EndGameScreen/RewardPopup/Continue");
    EXPECT_TRUE(Shown("RewardScreen"));
    EXPECT_EQ(user().CurrentLevel, 0);
}

TEST_F(ChestTest, LeavingAfterTheThirdLevelGoesToTheBonusScene) {
    ReachChest(2);
    Wait(1.4f);
    for (int i = 0; i < 3; ++i) OpenBox(i);
    Tap(kPopup + "/NoThanks");
    Step();
    EXPECT_EQ(scene()->buildIndex(), 2);
    EXPECT_EQ(scene()->name(), "gameplay_canon");
}
