// The end-of-run screen: the reward and its count-up, Continue and Video, the level advance and
// what comes after it.
#include "ScreensFixture.h"

#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiSystemWalk.h"
#include "game/data/GameConfig.h"
#include "game/opponents/BossController.h"
#include "game/ui/EndGameScreen.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/data/PrefsKeys.h"
#include "game/effects/EffectManager.h"
#include "game/effects/Sound.h"
#include "game/ui/CoinFlight.h"

#include <map>
#include <set>

using rookmarch::managers::GameplayManager;

namespace {
const std::string kPopup = "EndGameScreen/RewardPopup";
}  // namespace

TEST_F(ScreensTest, WonRunCountsTheIncomeBonusIntoTheRewardAndContinuePaysIt) {
    // With 2 upgrades the popup opens at 150 * 2 = 300, the bonus row brings 450, and the two end
    // as 750. Added to the 100 held, that makes the 850 checked after Continue.
    user().GoldIncrease = 2;  // a won run pays 150 * 2 + 450
    user().Gold = 100;
    LoadGameplay();
    HoldPlayArea();
    Wait(1.0f);
    WinRun();
    Lift();
    // The crowd climbs the castle first; the screen already takes every touch.
    EXPECT_TRUE(Shown("EndGameScreen/WaitPopup"));
    EXPECT_FALSE(Shown(kPopup));
    EXPECT_TRUE(Shown("TopbarIngame"));
    EXPECT_FALSE(Shown("TopbarIngame/Process"));
    Tap(ScreensTest::kPlayArea);
    EXPECT_TRUE(Shown("EndGameScreen")) << "a touch during the wait does not restart the HUD";
    // The two waits bracket the popup's arrival: it must still be hidden after 1.9 seconds and be
    // up after 0.1 more, so a change to the delay in either direction fails here.
    Wait(1.9f);
    EXPECT_FALSE(Shown(kPopup));
    Wait(0.1f);
    ASSERT_TRUE(Shown(kPopup));
    EXPECT_TRUE(Shown(kPopup + "/Victory"));
    EXPECT_FALSE(Shown(kPopup + "/Lose"));
    EXPECT_EQ(TextOf(kPopup + "/Reward/RewardTxt"), "+300");
    EXPECT_FALSE(Shown(kPopup + "/BonusGold"));
    // One second later the income bonus comes in, then it is counted into the reward.
    Wait(1.05f);
    EXPECT_TRUE(Shown(kPopup + "/BonusGold"));
    EXPECT_EQ(TextOf(kPopup + "/BonusGold/BonusGoldBar/BonusGoldText"), "+450");
    Wait(1.6f);
    EXPECT_TRUE(Shown(kPopup + "/BonusGold/BonusGoldBar"));
    // The count moves gold from one label to the other, so the bonus reads +0 exactly when the
    // reward has reached 300 + 450 = 750.
    EXPECT_EQ(TextOf(kPopup + "/BonusGold/BonusGoldBar/BonusGoldText"), "+0");
    EXPECT_EQ(TextOf(kPopup + "/Reward/RewardTxt"), "+750");
    EXPECT_EQ(user().Gold, 100) << "showing pays nothing";

    const size_t before = analytics->lines.size();
    // The save counter is read just before the tap, so that the difference covers what Continue
    // writes and nothing from the run.
    const int saves = data->userDataSaves();
    Tap(kPopup + "/Continue");
    EXPECT_EQ(data->userDataSaves() - saves, 1) << "the level advance and the gold are one write";
    EXPECT_EQ(user().Gold, 850);
    EXPECT_EQ(user().CurrentLevel, 1);
    EXPECT_EQ(StoredRecord().Gold, 850) << "paid and saved before the next scene loads";
    // The order matters as well as the lines: the popup events still carry level 0, then the level
    // property moves to 1, and the gold event is logged against the new level.
    EXPECT_EQ(LinesSince(before), (std::vector<std::string>{
        "popup_win(level=0)", "popup_win(open=1,click_video=0,video_success=0,click_x=1)",
        "property level_map=1", "event_gold(level_map=1,in_win=750)"}));
    // The next level's scene, from its menu.
    Step();
    Bind();
    // The end flag is static and outlives the scene object, so the next level has to come up with
    // it cleared.
    EXPECT_FALSE(GameplayManager::EndGame);
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_FALSE(Shown("EndGameScreen"));
}

namespace {

// Moves the corner out by the margin and adds twice the margin to each side, which keeps the
// centre in place. A 20 by 20 rect at (0, 0) grown by 12 becomes 44 by 44 at (-12, -12).
engine::Rect Grown(engine::Rect r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// Sound carriers of the effect manager that started the gold count's tick on this very frame.
int TicksStartedNow() {
    // The instance is used without a null check, so a scene with an effect manager has to be
    // loaded before this is called.
    const rookmarch::managers::EffectManager* fx = rookmarch::managers::EffectManager::Instance.Get();
    int n = 0;
    for (engine::Transform* child : fx->transform()->children()) {
        const auto* s = child->gameObject()->GetComponent<rookmarch::controller::Sound>();
        // The start time is compared with the clock exactly, so a carrier still sounding from an
        // earlier frame is left out. Call this once per Step: a second call in the same frame
        // counts the same ticks again.
        if (s && s->inFlight() && s->source->clip == fx->coinTick && s->startedAt() == engine::Time::time()) ++n;
    }
    return n;
}

}  // namespace

TEST_F(ScreensTest, CountingTheBonusInFliesCoinsIntoTheCounterWithATickPerStep) {
    user().GoldIncrease = 2;
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    rookmarch::ui::EndGameScreen* end = ui->endGameScreen.Get();
    rookmarch::ui::CoinFlight* coins = end->coinFlight.Get();
    ASSERT_NE(coins, nullptr);
    const engine::RectTransform* counter = end->coinTarget.Get();
    ASSERT_NE(counter, nullptr);
    Wait(3.9f);  // the popup, then the bonus slides in
    EXPECT_EQ(coins->inFlight() + coins->landed(), 0) << "nothing flies before the count";
    // The text before the first step is the baseline; without it the first frame would count as a
    // step of the reward.
    std::string shown = TextOf(kPopup + "/Reward/RewardTxt");
    int steps = 0, ticks = 0, launched = 0, landedInRect = 0;
    int lastLanded = 0, lastInFlight = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        const std::string now = TextOf(kPopup + "/Reward/RewardTxt");
        // A step is any change of the reward's text between two frames, however large the jump, so
        // at most one step is counted per frame.
        const bool stepped = now != shown;
        shown = now;
        steps += stepped;
        const int t = TicksStartedNow();
        ticks += t;
        if (t > 0) {
            EXPECT_TRUE(stepped) << "frame " << frame << ": a tick with no step of the count";
        }
        // Neither counter gives launches by itself, since a landing coin leaves the air. The
        // change in flight plus the change in landings does: going from 3 in flight and 2 landed
        // to 3 in flight and 3 landed means 0 + 1 = 1 new coin.
        launched += std::max(0, coins->inFlight() - lastInFlight + (coins->landed() - lastLanded));
        if (coins->landed() > lastLanded) {
            // Down on the counter's coin, wherever the reward row is by then (it moves up once
            // the bonus is in; the frame's tweens may have moved it on since).
            const engine::Rect r = Grown(counter->CanvasRect(), 12.0f);
            // Contains yields 0 or 1, so the frame's landings count in full or not at all. When
            // several coins land in one frame, the last landing point stands for all of them.
            landedInRect += (coins->landed() - lastLanded) * r.Contains(coins->lastLanding());
        }
        // Both baselines move on only after the launch and landing sums have used them; updating
        // them earlier would make every difference zero.
        lastLanded = coins->landed();
        lastInFlight = coins->inFlight();
    }
    EXPECT_EQ(shown, "+750");
    EXPECT_GE(ticks, 5) << "a count of half a second ticks every step it takes, one per gap at most";
    EXPECT_LE(ticks, steps);
    // Together with the checks below this ties the three totals: as many coins start as ticks
    // sound, the same number land, and none is left in the air when the 120 frames are over.
    EXPECT_EQ(launched, ticks) << "a coin with every tick";
    EXPECT_EQ(coins->landed(), ticks) << "every coin came down";
    EXPECT_EQ(landedInRect, coins->landed());
    EXPECT_EQ(coins->inFlight(), 0);
}

TEST_F(ScreensTest, WithTheSoundOffTheCoinsStillFlyButNothingTicks) {
    // The setting is stored before the scene loads, so the whole run, from its first frame, plays
    // with the sound off.
    engine::Prefs::Instance().SetInt(rookmarch::managers::PrefsKeys::kSound, 0);
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    rookmarch::ui::CoinFlight* coins = ui->endGameScreen->coinFlight.Get();
    Wait(3.9f);
    int ticks = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        ticks += TicksStartedNow();
    }
    EXPECT_EQ(ticks, 0);
    // The same lower bound as for ticks in the test with sound: coin launches must not depend on a
    // sound having been played.
    EXPECT_GE(coins->landed(), 5);
}

TEST_F(ScreensTest, ContinueWaitsForAReadyInterstitialToClose) {
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    Wait(3.0f);
    // The ad is made ready only now, right before Continue, so the tap is what shows it. The
    // payout then hangs on the ad's close and not on the tap.
    ads.interstitialReady = true;
    Tap(kPopup + "/Continue");
    EXPECT_EQ(ads.interstitialsShown, 1);
    EXPECT_EQ(user().Gold, 100) << "nothing before the ad closed";
    ads.CloseInterstitial();
    Step();
    // 100 held plus the 450 of a win without income upgrades.
    EXPECT_EQ(user().Gold, 550);
    EXPECT_EQ(user().CurrentLevel, 1);
}

TEST_F(ScreensTest, TheNeedleIsDrawnOverTheSectorWhoseMultipleIsOffered) {
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    Wait(2.5f);
    rookmarch::ui::EndGameScreen* end = ui->endGameScreen.Get();
    const engine::UiImage* needle = Find(kPopup + "/Multiplier/Pivot/Needle")->GetComponent<engine::UiImage>();
    // The bar is symmetric, so the multiple alone does not tell which side the needle is on; the
    // test therefore works with the sector's index.
    const int multiples[] = {2, 3, 5, 3, 2};
    std::set<int> sectors;
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        engine::UiTurn turn;  // upright when it passes the middle
        engine::UiSystem::TurnOf(*needle, turn);
        const engine::Rect r = needle->GetComponent<engine::RectTransform>()->ScreenRect();
        // The tip is the middle of the needle's upper edge. The rect itself is the unturned one,
        // so the point has to go through the turn to land where the player sees it.
        const engine::Vec2 tip = turn.Apply({r.x + r.width * 0.5f, r.yMax()});
        for (int i = 0; i < 5; ++i) {
            const engine::Rect s = Find(kPopup + "/Multiplier/X" + std::to_string(i))->GetComponent<engine::RectTransform>()->ScreenRect();
            // Only this sector is skipped, not the frame. The 3 pixel margin on both sides leaves
            // out positions where rounding could decide which multiple is offered.
            if (tip.x < s.x + 3.0f || tip.x > s.xMax() - 3.0f) continue;  // on a border the frame may go either way
            EXPECT_EQ(end->xN_ads, multiples[i]) << "frame " << frame << ": the tip over sector " << i;
            // Indices are collected, not multiples: 2 and 3 each appear twice, so a set of
            // multiples would stop at three entries even after a full sweep.
            sectors.insert(i);
        }
    }
    EXPECT_EQ(sectors.size(), 5u) << "the needle sweeps the whole bar";
    // The drawn needle is the turned one.
    size_t turned = 0;
    // Adds up the flag over all quads of the current draw list, so at least one quad must have
    // been submitted with a turn and not only have one computed for it.
    for (const engine::UiQuad& q : engine::UiDrawList::Current().quads) turned += q.turned;
    EXPECT_GE(turned, 1u);
}

TEST_F(ScreensTest, PaidVideoPaysTheNeedlesMultipleOfTheReward) {
    user().GoldIncrease = 1;  // 600
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    Wait(2.5f);
    rookmarch::ui::EndGameScreen* end = ui->endGameScreen.Get();
    // The needle swings over its sectors and the offer follows it.
    std::set<int> seen;
    for (int frame = 0; frame < 150; ++frame) {
        Step();
        seen.insert(end->xN_ads);
        // Text and multiple are compared in the same frame, so the label may not lag behind the
        // needle. At a multiple of 3 it has to read +1800.
        ASSERT_EQ(TextOf(kPopup + "/Video/AdRewardTxt"), "+" + std::to_string(end->xN_ads * 600)) << "frame " << frame;
    }
    // Set equality checks both directions: each multiple turns up during the swing, and no other
    // value, such as an unset 0, is ever offered.
    EXPECT_EQ(seen, (std::set<int>{2, 3, 5}));

    // No video to be had: the click is logged and nothing else happens.
    ads.videoAvailable = false;
    size_t before = analytics->lines.size();
    Tap(kPopup + "/Video");
    EXPECT_EQ(LinesSince(before), (std::vector<std::string>{"popup_win(level=0)", "popup_win(open=1,click_video=1,video_success=0,click_x=0)"}));
    EXPECT_TRUE(Shown(kPopup));
    // A video closed before its end pays nothing; the screen stays for another try.
    ads.videoAvailable = true;
    Tap(kPopup + "/Video");
    ads.CloseVideoEarly();
    Wait(0.5f);
    EXPECT_EQ(user().Gold, 100);
    EXPECT_TRUE(Shown(kPopup));

    Tap(kPopup + "/Video");
    ASSERT_TRUE(ads.watching());
    Wait(0.3f);  // the needle goes on while the video plays; its value at the payout counts
    ads.FinishVideo();
    // The line count is taken after the video has finished, so the click's own log lines stay out
    // and only those of the payout are compared.
    before = analytics->lines.size();
    // Read between the end of the video and the Step that pays, because that Step may also move
    // the needle. A multiple of 5 would pay 5 * 600 = 3000 and leave 3100.
    const int multiplier = end->xN_ads;
    Step();
    EXPECT_EQ(user().Gold, 100 + multiplier * 600);
    EXPECT_EQ(user().CurrentLevel, 1);
    const std::string paid = std::to_string(multiplier * 600);
    EXPECT_EQ(LinesSince(before), (std::vector<std::string>{
        "popup_win(level=0)", "popup_win(open=1,click_video=0,video_success=1,click_x=0)",
        "property level_map=1", "event_gold(level_map=1,in_video_win=" + paid + ")"}));
}

TEST_F(ScreensTest, RewardIsPaidOnceWhateverTheAdsCallBack) {
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    Wait(3.0f);
    // A video paid out, and before its payout runs the player also took Continue.
    Tap(kPopup + "/Video");
    ads.FinishVideo();
    // The handler is called directly, with no Step between it and the end of the video, so the
    // video's payout is still pending when Continue pays its 450.
    ui->endGameScreen->OnClick_Continue();
    EXPECT_EQ(user().Gold, 550);
    Step();
    EXPECT_EQ(user().Gold, 550) << "the late payout pays nothing more";
    // A second payout would show here as level 2, even if the gold happened to be right.
    EXPECT_EQ(user().CurrentLevel, 1) << "and advances no further";
}

TEST_F(ScreensTest, LostRunPaysFiftyAndPlaysTheSameLevelAgain) {
    user().CurrentLevel = 4;
    // Upgrades are set to show that a loss ignores them: a win would pay 150 * 3 + 450 = 900,
    // while the lost run stays at 50.
    user().GoldIncrease = 3;
    LoadGameplay();
    HoldPlayArea();
    LoseRun();
    Lift();
    // No wait after a loss: the popup comes at once, with the HUD still up and its bar gone.
    Step();
    EXPECT_TRUE(Shown(kPopup));
    EXPECT_TRUE(Shown(kPopup + "/Lose"));
    EXPECT_FALSE(Shown(kPopup + "/Victory"));
    EXPECT_TRUE(Shown("TopbarIngame"));
    EXPECT_FALSE(Shown("TopbarIngame/Process"));
    EXPECT_EQ(TextOf(kPopup + "/Reward/RewardTxt"), "+50");
    // Long enough for the bonus row of a won run to have appeared, so its absence below means that
    // a loss has none and not that it is still to come.
    Wait(3.0f);
    EXPECT_FALSE(Shown(kPopup + "/BonusGold"));
    EXPECT_EQ(TextOf(kPopup + "/Reward/RewardTxt"), "+50");
    const size_t before = analytics->lines.size();
    Tap(kPopup + "/Continue");
    EXPECT_EQ(user().Gold, 150);
    EXPECT_EQ(user().CurrentLevel, 4);
    // Unlike after a win there is no level property line, because the level does not advance; the
    // gold event keeps level 4.
    EXPECT_EQ(LinesSince(before), (std::vector<std::string>{
        "popup_win(level=4)", "popup_win(open=1,click_video=0,video_success=0,click_x=1)", "event_gold(level_map=4,in_win=50)"}));
    Step();
    Bind();
    EXPECT_EQ(scene()->buildIndex(), 1);
    EXPECT_TRUE(Shown("MainMenu"));
}

TEST_F(ScreensTest, WinningTheThirdLevelLeadsToTheBonusScene) {
    // Levels count from 0, so 2 is the third level. Winning it moves the level to 3 and sets the
    // bonus level to 0, and that sends the player to scene 2 in place of scene 1.
    user().CurrentLevel = 2;
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    Wait(3.0f);
    Tap(kPopup + "/Continue");
    EXPECT_EQ(user().CurrentLevel, 3);
    EXPECT_EQ(user().CurrentBonusLevel, 0);
    Step();
    Bind();
    EXPECT_EQ(scene()->buildIndex(), 2);
    EXPECT_EQ(scene()->name(), "gameplay_canon");

    // The bonus level: the HUD names it and has no bar; winning it leads back to the normal scene.
    EXPECT_TRUE(Shown("MainMenu"));
    HoldPlayArea();
    EXPECT_EQ(TextOf("TopbarIngame/Level/LevelText"), "BONUS LEVEL");
    EXPECT_FALSE(Shown("TopbarIngame/Process"));
    // The win is brought about by hand: with no enemies left in the list, CheckWin ends the bonus
    // level as won.
    gm->enemiesList.clear();
    gm->CheckWin();
    Lift();
    Wait(3.0f);
    EXPECT_TRUE(Shown(kPopup + "/Victory"));
    Tap(kPopup + "/Continue");
    // -1 stands for no bonus level being due. The normal level stays at 3, since it already
    // advanced when the third level was won and must not advance twice.
    EXPECT_EQ(user().CurrentBonusLevel, -1);
    EXPECT_EQ(user().CurrentLevel, 3);
    // The starting 100, then 450 for the third level and 450 for the bonus level, 1000 in all.
    EXPECT_EQ(user().Gold, 100 + 450 + 450);
    Step();
    EXPECT_EQ(scene()->buildIndex(), 1);
}

TEST_F(ScreensTest, TheBossHealthBarIsDrawnUnderTheDefeatPanel) {
    LoadGameplay();
    HoldPlayArea();
    // Every boss stands ahead of the crowd with its bar up, as in a boss fight.
    std::vector<std::pair<std::string, const engine::Graphic*>> bars;
    // Going through the configured prefabs, and not a fixed list, brings a boss added to the
    // config later under this check by itself.
    for (const rookmarch::util::TemplateRef& ref : data->gameConfig->bossPrefabs) {
        engine::GameObject* boss = engine::Instantiate(ref.Get(), engine::Vec3(0.0f, 0.0f, -12.0f), engine::Quat(1, 0, 0, 0));
        Step();
        boss->GetComponent<rookmarch::controller::BossController>()->canvasbar->SetActive(true);
        bars.emplace_back(ref.path, boss->transform()->Find("HealthBar/Panel/Fill")->gameObject()->GetComponent<engine::UiImage>());
    }
    ASSERT_FALSE(bars.empty());
    // The screen is told of a loss paying 50 directly, without ending the run, so the bosses
    // placed above are still standing when the panel comes up.
    ui->OnEndgame(false, 50);
    Wait(2.0f);
    ASSERT_TRUE(Shown(kPopup + "/Lose"));

    std::vector<engine::Canvas*> canvases;
    engine::uiwalk::SortedRootCanvases(canvases);
    std::map<const engine::Graphic*, int> drawn;
    engine::uiwalk::Canvases(canvases, false, [&](engine::Graphic& g, const engine::Rect&, float, engine::Vec2, const engine::Rect*) {
        // The map's size before the insertion serves as the position in drawing order: the first
        // graphic gets 0, the next 1, and so on. A graphic met again keeps its first position.
        drawn.emplace(&g, static_cast<int>(drawn.size()));
    });
    const engine::Graphic* panel = Find(kPopup + "/Panel")->GetComponent<engine::UiImage>();
    // Presence is asserted before the map is indexed, because indexing a missing key would insert
    // it with 0, and a bar that was never drawn would then pass as lying under the panel.
    ASSERT_TRUE(drawn.count(panel));
    for (const auto& [boss, bar] : bars) {
        ASSERT_TRUE(drawn.count(bar)) << boss << ": the bar is up";
        EXPECT_LT(drawn[bar], drawn[panel]) << boss << ": its bar is drawn over the defeat panel";
    }
}

TEST_F(ScreensTest, TheDefeatPanelSaysWhatTheRunWasLostTo) {
    struct Case {
        const char* name;
        int level;
        bool battleBegun;  // the castle battle had started when the last member fell
        const char* line;
    };
    // The four cases cross the two inputs that pick the line. On the track, levels 0 and 4 share
    // one text; once the battle has begun, level 4 names the boss and level 0 the castle.
    const Case cases[] = {
        {"on the track", 0, false, "YOUR CROWD FELL ON THE WAY"},
        {"on the track of a boss level", 4, false, "YOUR CROWD FELL ON THE WAY"},
        {"against the garrison", 0, true, "THE CASTLE HELD. TRY AGAIN!"},
        {"against the boss", 4, true, "THE BOSS HELD THE CASTLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user().CurrentLevel = c.level;
        LoadGameplay();
        HoldPlayArea();
        // Has to be set after the scene has loaded, when gm belongs to this case's run, and before
        // the loss that the text describes.
        gm->CanEndGame = c.battleBegun;
        LoseRun();
        Lift();
        Step();
        ASSERT_TRUE(Shown(kPopup + "/Lose"));
        EXPECT_EQ(TextOf(kPopup + "/Lose/Sub"), c.line);
    }
}

namespace {

// The vertical room between two widgets on screen, the upper one first.
float GapBetween(const engine::GameObject* upper, const engine::GameObject* lower) {
    const engine::Rect a = upper->GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Rect b = lower->GetComponent<engine::RectTransform>()->ScreenRect();
    // Screen y grows upwards here, so the upper widget's y is its bottom edge and the lower one's
    // yMax is its top. A bottom at 500 over a top at 460 gives 40; overlapping widgets give a
    // negative gap.
    return a.y - b.yMax();
}

}  // namespace

TEST_F(ScreensTest, EndScreensLeaveNoEmptyRowWhereTheBonusWouldBe) {
    struct Case {
        const char* name;
        bool win;
        int goldIncrease;
    };
    const Case cases[] = {{"lost run", false, 0}, {"won run without the income upgrade", true, 0},
                          {"won run with it", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user().GoldIncrease = c.goldIncrease;
        LoadGameplay();
        HoldPlayArea();
        if (c.win) WinRun();
        else LoseRun();
        Lift();
        Wait(c.win ? 5.5f : 2.0f);  // after a win the bonus is counted into the reward by then
        // A win with 3 upgrades gives 150 * 3 + 450 = 900, and one without gives 450. A loss gives
        // 50.
        const int reward = c.win ? 150 * c.goldIncrease + 450 : 50;
        EXPECT_EQ(TextOf(kPopup + "/Reward/RewardTxt"), "+" + std::to_string(reward));
        EXPECT_FALSE(Shown(kPopup + "/BonusGold")) << "no income bonus left reading +0";
        // The reward stands midway between the title's line and the needle's bar.
        const std::string title = kPopup + (c.win ? "/Victory/Sub" : "/Lose/Sub");
        const float above = GapBetween(Find(title), Find(kPopup + "/Reward"));
        const float below = GapBetween(Find(kPopup + "/Reward"), Find(kPopup + "/Multiplier"));
        EXPECT_GT(above, 0.0f);
        // The gaps may differ by a quarter of the larger one: 40 above and 31 below pass, 40 and
        // 29 do not. An empty row left in place of the bonus would widen one side only.
        EXPECT_NEAR(above, below, 0.25f * std::max(above, below)) << "above " << above << ", below " << below;
    }
}

TEST_F(ScreensTest, TheNeedleCoversNoSectorLabel) {
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    Wait(2.5f);
    const engine::UiImage* needle = Find(kPopup + "/Multiplier/Pivot/Needle")->GetComponent<engine::UiImage>();
    ASSERT_TRUE(needle->sprite && needle->sprite->texture);
    const engine::Image& pixels = needle->sprite->texture->Pixels();
    // The sector rects are taken once, before the needle is sampled, which relies on the bar
    // standing still from here on; only the needle is measured again in the loop.
    std::vector<engine::Rect> sectors;
    for (int i = 0; i < 5; ++i)
        sectors.push_back(Find(kPopup + "/Multiplier/X" + std::to_string(i))->GetComponent<engine::RectTransform>()->ScreenRect());
    int drawn = 0;
    // The counter advances in step with the three frames simulated per pass, so 40 needle
    // positions are examined and the number in a failure message is the real frame offset.
    for (int frame = 0; frame < 120; frame += 3) {
        Step(3);
        engine::UiTurn turn;
        engine::UiSystem::TurnOf(*needle, turn);
        const engine::Rect r = needle->GetComponent<engine::RectTransform>()->ScreenRect();
        // Every visible pixel of the needle, where the swing puts it (picture rows run top down).
        for (int y = 0; y < pixels.height; y += 2)
            for (int x = 0; x < pixels.width; x += 2) {
                // Index 3 is the alpha channel. Pixels under about a quarter of full opacity count
                // as invisible, so the picture's soft edge may touch a sector without failing.
                if (pixels.At(x, y)[3] < 64) continue;
                ++drawn;
                // The half pixel takes the centre of each picture pixel, which is scaled to the
                // rect and then turned. In a picture 10 wide, column 0 falls at 0.05 of the rect's
                // width.
                const engine::Vec2 at = turn.Apply({r.x + (x + 0.5f) / pixels.width * r.width,
                                                    r.yMax() - (y + 0.5f) / pixels.height * r.height});
                for (int i = 0; i < 5; ++i)
                    ASSERT_FALSE(sectors[static_cast<size_t>(i)].Contains(at))
                        << "frame " << frame << ": the needle lies over sector " << i << " at " << at.x << ", " << at.y;
            }
    }
    // Without this a fully transparent or empty picture would pass, since no pixel would ever
    // reach the check above.
    EXPECT_GT(drawn, 0);
}
