#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/ui/CoinFlight.h"
#include "game/ui/DefeatCause.h"

#include <string>

namespace engine {
class Animator;
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

namespace rookmarch::ui {

// Closes every run, won or lost: shows the reward (after a win with the gold-income bonus
// counted into it), then pays it plainly after an interstitial (Continue) or multiplied by the
// needle's value after a rewarded video (Video). Paying advances the level after a win and then
// moves on to the key chest (three keys held) or the next gameplay scene.
class EndGameScreen : public engine::Behaviour {
public:
    // The needle's multiplier; its animation events set it.
    int xN_ads = 3;
    // Scene data.
    engine::Ref<engine::Text> rewardTxt;
    engine::Ref<engine::CanvasGroup> canvasGroup;      // fades the reward popup in
    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::GameObject> rewardPopup;
    engine::Ref<engine::GameObject> waitPopup;         // up for the first seconds after a win
    engine::Ref<engine::Animator> animator;            // the multiplier needle
    engine::Ref<engine::GameObject> victory;
    engine::Ref<engine::Text> adRewardTxt;             // what the video pays
    engine::Ref<engine::GameObject> bonusGold;
    engine::Ref<engine::RectTransform> bonusGoldIcon;  // slides in to x = -115
    engine::Ref<engine::GameObject> bonusGoldBar;
    engine::Ref<engine::Text> bonusGoldText;
    engine::Ref<engine::GameObject> lose;
    // The run shown.
    bool isWin = false;
    int reward = 0;
    // Scene data: the defeat panel's line saying what happened, one text per cause; and where the
    // reward row stands once no bonus row is under it (at once after a loss, and after a win once
    // the bonus has been counted into the reward), so no empty gap is left where the bonus was.
    engine::Ref<engine::Text> loseText;
    std::string loseOnTrack = "YOUR CROWD FELL ON THE WAY";
    std::string loseAtCastle = "THE CASTLE HELD. TRY AGAIN!";
    std::string loseToBoss = "THE BOSS HELD THE CASTLE";
    engine::Ref<engine::RectTransform> rewardRow;
    float rewardRowAloneY = 220.0f;
    // Scene data: as the bonus is counted into the reward, coins fly from the bonus icon into
    // the counter (`coinTarget`, the reward's coin), one per step of the count with a tick each;
    // a count quicker than `coinTickGap` seconds a step sends a coin every gap only.
    engine::Ref<CoinFlight> coinFlight;
    engine::Ref<engine::RectTransform> coinTarget;
    float coinTickGap = 0.05f;

    void Show(bool _win, int _reward);
    // What the defeat panel says happened; the screen manager sets it before Show of a lost run.
    void SetDefeatCause(DefeatCause cause) { defeatCause_ = cause; }
    void OnClick_Continue();
    void OnClick_Video();
    // Needle animation event: the sector it points at.
    void OnRotateEvent(int index);

    // Whether a reward was paid; a second payout (a late ad callback) pays nothing.
    bool collected() const { return collected_; }

private:
    engine::Coroutine ShowRoutine(bool win, int amount);
    engine::Coroutine BonusRoutine();
    void ShowVictory();
    void ShowLose();
    void BonusLeaves();
    void PlaceRewardRow(bool win);
    const std::string& DefeatLine() const;
    // Pays `amount`, advancing the level first after a win; false when already paid.
    bool Collect(int amount);
    void Leave();
    int VideoReward() const;
    // One step of the count-up: a coin and a tick, unless the last came under a gap ago.
    void CountStep();

    bool collected_ = false;
    DefeatCause defeatCause_ = DefeatCause::Castle;
    float winRewardRowY_ = 0.0f;
    bool rowPlaceKept_ = false;
    float lastTickAt_ = -1.0f;
    bool ticked_ = false;
};

}  // namespace rookmarch::ui
