// What the player hears as the run answers: recruits, a boost gate, a lost member, the stingers
// and the needle's ticks, in the shipped gameplay scene with its real screens.
#include "ScreensFixture.h"
#include "SoundProbe.h"

#include "engine/prefs/Prefs.h"
#include "game/data/PrefsKeys.h"
#include "game/ui/EndGameScreen.h"

using rookmarch::managers::EffectManager;
using rookmarch::managers::GameplayManager;

namespace {
const std::string kPopup = "EndGameScreen/RewardPopup";
EffectManager& Fx() { return *EffectManager::Instance; }
}  // namespace

TEST_F(ScreensTest, EveryRecruitSoundsAsTheCrowdGrowsAndTheSwitchSilencesIt) {
    for (const bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        engine::Prefs::Instance().SetInt(rookmarch::managers::PrefsKeys::kSound, soundOn ? 1 : 0);
        LoadGameplay();
        HoldPlayArea();
        size_t crowd = gm->playersList.size();
        int started = -1;  // recruit sounds started in the frame the crowd first grew
        for (int frame = 0; frame < 600 && started < 0; ++frame) {
            const int before = SoundsInFlight(Fx().recruit);
            Step();
            if (gm->playersList.size() > crowd) started = SoundsInFlight(Fx().recruit) - before;
            crowd = gm->playersList.size();
        }
        ASSERT_GE(started, 0) << "nobody was recruited";
        EXPECT_EQ(started, soundOn ? 1 : 0) << "one sound, however many joined in that frame";
        Lift();
    }
}

TEST_F(ScreensTest, TheBoostGateWhooshesOnce) {
    // The first level with the boost ramp among its first three modules.
    const auto& rows = data->levelConfigs();
    for (size_t i = 0; i < rows.size() && user().CurrentLevel == 0; ++i)
        for (size_t m = 0; m < 3 && m + 1 < rows[i].size(); ++m)
            if (data->gameConfig->modules[static_cast<size_t>(rows[i][m])].path == "templates/modules/module_boost_ramp.json")
                user().CurrentLevel = static_cast<int>(i);
    ASSERT_GT(user().CurrentLevel, 0) << "no level has the boost ramp early";
    LoadGameplay();
    HoldPlayArea();
    for (int frame = 0; frame < 3000 && !gm->isBoosting; ++frame) Step();
    ASSERT_TRUE(gm->isBoosting) << "the crowd never reached the gate";
    EXPECT_EQ(SoundsInFlight(Fx().boost), 1) << "however many members run through it";
    Wait(0.5f);
    EXPECT_EQ(SoundsInFlight(Fx().boost), 1);
}

TEST_F(ScreensTest, ALostRunSoundsItsLossesThenTheLoseStinger) {
    LoadGameplay();
    HoldPlayArea();
    const size_t crowd = gm->playersList.size();
    LoseRun();  // the whole crowd runs into spikes
    Lift();
    const int lost = SoundsInFlight(Fx().memberLost);
    EXPECT_GE(lost, 1);
    EXPECT_LE(static_cast<size_t>(lost), crowd) << "one blip a member at most";
    Step();
    ASSERT_TRUE(Shown(kPopup + "/Lose"));
    EXPECT_EQ(SoundsInFlight(Fx().loseStinger), 1);
    EXPECT_EQ(SoundsInFlight(Fx().winStinger), 0);
}

TEST_F(ScreensTest, AWonRunPlaysTheWinStingerAsItsRewardShowsAndTheNeedleTicks) {
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    Wait(1.9f);
    EXPECT_EQ(SoundsInFlight(Fx().winStinger), 0) << "the crowd is still climbing the castle";
    EXPECT_EQ(SoundsInFlight(Fx().needleTick), 0) << "the needle swings unseen behind the waiting panel";
    Wait(0.15f);
    ASSERT_TRUE(Shown(kPopup + "/Victory"));
    EXPECT_EQ(SoundsInFlight(Fx().winStinger), 1);
    EXPECT_EQ(SoundsInFlight(Fx().loseStinger), 0);

    // Each crossing into another sector ticks once: the needle's swing is 2 s there and back
    // over five sectors, eight crossings.
    const rookmarch::ui::EndGameScreen* end = ui->endGameScreen.Get();
    int changes = 0;
    int last = end->xN_ads;
    const int before = SoundsInFlight(Fx().needleTick);
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        changes += end->xN_ads != last;
        last = end->xN_ads;
    }
    EXPECT_GE(changes, 7);
    EXPECT_EQ(SoundsInFlight(Fx().needleTick) - before, changes);

    // With the switch off the needle swings on in silence.
    engine::Prefs::Instance().SetInt(rookmarch::managers::PrefsKeys::kSound, 0);
    Wait(3.1f);
    EXPECT_EQ(SoundsInFlight(Fx().needleTick), 0);
}
