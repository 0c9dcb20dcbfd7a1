/*
 * Drives the end-of-run screen from the first panel to the payout. Show resets the panels and
 * starts ShowRoutine, which stores the result and hands over to ShowVictory or ShowLose. After a
 * win, BonusRoutine, CountStep and BonusLeaves animate the bonus into the reward, but this is
 * display only. Gold is paid in Collect, reached from the Continue and Video ad callbacks, and
 * collected_ lets it through once. Leave then picks the next screen, so it must come after
 * Collect. xN_ads is shared between the needle events and the video offer.
 */
#include "game/ui/EndGameScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Moments.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/effects/EffectManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/IAdsFacade.h"
#include "game/ui/LevelCaption.h"
#include "game/ui/NextScene.h"
#include "game/ui/UIManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace rookmarch::ui {

namespace {

constexpr float kWinWait = 2.0f;          // the crowd climbs the castle before the popup
constexpr float kPopupFade = 1.5f;
constexpr float kBonusDelay = 1.0f;
constexpr float kBonusSlide = 0.5f;
constexpr float kBonusIconX = -115.0f;
constexpr float kBonusCount = 0.5f;
constexpr float kBonusLeave = 0.4f;  // the counted-in bonus fades out: a "+0" left there reads as no bonus
constexpr int kBonusPerGoldLevel = 150;
constexpr int kBonusBase = 150;

void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& text, int amount) {
    if (engine::Text* t = text.Get()) t->text = GoldAmount(amount);
}

managers::DataManager* Data() { return managers::DataManager::Instance.Get(); }

int CurrentLevel() {
    managers::DataManager* data = Data();
    return data ? data->userData().CurrentLevel : 0;
}

void LogPopup(int open, int clickVideo, int videoSuccess, int clickX) {
    if (managers::AnalyticsManager* a = managers::AnalyticsManager::Instance.Get())
        a->PushEventPopupWin(CurrentLevel(), open, clickVideo, videoSuccess, clickX);
}

void LogGold(const char* parameter, int amount) {
    if (managers::AnalyticsManager* a = managers::AnalyticsManager::Instance.Get())
        a->PushEventGold(CurrentLevel(), services::AnalyticsParameter::Int(parameter, amount));
}

// The gold-income share of a won reward: 150 per gold level and 150 more.
int BonusOf(const managers::UserData& user) {
    // Worked out in 64 bits because the product can pass the int range: gold level 2 gives 150 * 2
    // + 150 = 450, but level 14,316,557 would give 2,147,483,700, which is clamped to the int
    // maximum.
    const int64_t b = int64_t{kBonusPerGoldLevel} * user.GoldIncrease + kBonusBase;
    return static_cast<int>(std::clamp<int64_t>(b, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void EndGameScreen::PlaceRewardRow(bool win) {
    engine::RectTransform* row = rewardRow.Get();
    if (!row) return;
    // The win position is read from the row on the first call only. Later the row may stand at
    // rewardRowAloneY, and reading it again would lose the place it had above the bonus.
    if (!rowPlaceKept_) {
        winRewardRowY_ = row->anchoredPosition.y;
        rowPlaceKept_ = true;
    }
    // A slide started by BonusLeaves may still be running on this row and would overwrite the
    // position set below.
    engine::Tweens::Kill(row);
    row->anchoredPosition.y = win ? winRewardRowY_ : rewardRowAloneY;
}

// Leaves only the waiting panel up. A win keeps it for kWinWait seconds, while a loss goes on to
// the popup without that wait.
void EndGameScreen::Show(bool _win, int _reward) {
    SetShown(bonusGold, false);
    SetShown(bonusGoldBar, false);
    SetShown(waitPopup, true);
    SetShown(bg, false);
    SetShown(rewardPopup, false);
    SetShown(lose, false);
    SetShown(victory, false);
    StartCoroutine(ShowRoutine(_win, _reward));
}

engine::Coroutine EndGameScreen::ShowRoutine(bool win, int amount) {
    if (win) co_await engine::WaitForSeconds(kWinWait);
    if (engine::Animator* needle = animator.Get()) needle->Rebind();
    SetShown(waitPopup, false);
    SetShown(bg, true);
    SetShown(rewardPopup, true);
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        // Starts from fully transparent so that the fade also works when the group was left
        // visible.
        group->alpha = 0.0f;
        // A lost run's screen is complete once faded in; a won one after its bonus count-up.
        engine::Tweens::Fade(group, 1.0f, kPopupFade).OnComplete([win] {
            if (!win) engine::Moments::Mark("lose");
        });
    } else if (!win) {
        // With no group there is no fade to wait for, so the lost screen counts as complete at
        // once.
        engine::Moments::Mark("lose");
    }
    // Both must be set before the branch below: ShowVictory and ShowLose read reward, and Collect
    // later passes isWin on with the payment.
    isWin = win;
    reward = amount;
    if (isWin) ShowVictory();
    else ShowLose();
}

void EndGameScreen::ShowVictory() {
    if (managers::EffectManager* fx = managers::EffectManager::Instance.Get()) fx->SpawnWinStinger();
    SetShown(victory, true);
    SetShown(lose, false);
    PlaceRewardRow(true);
    const managers::DataManager* data = Data();
    const int bonus = data ? BonusOf(data->userData()) : kBonusBase;
    // The reward passed to Show already contains the bonus, so the count-up starts without it.
    // With a reward of 750 at gold level 2 the bonus is 450: the text starts at "+300" and
    // BonusRoutine brings it to "+750".
    SetText(rewardTxt, reward - bonus);
    // The video offer multiplies the full reward, bonus included: 750 with the needle on 3 shows
    // "+2250".
    SetText(adRewardTxt, VideoReward());
    StartCoroutine(BonusRoutine());
}

// Plays in timed steps: a pause, the icon's slide with the bar appearing at its end, a second
// pause, then the two counts. The second pause (1 s) outlasts the slide (0.5 s), so the bar has
// its turn before the numbers move.
engine::Coroutine EndGameScreen::BonusRoutine() {
    co_await engine::WaitForSeconds(kBonusDelay);
    const managers::DataManager* data = Data();
    const int bonus = data ? BonusOf(data->userData()) : kBonusBase;
    SetShown(bonusGold, true);
    SetText(bonusGoldText, bonus);
    if (engine::RectTransform* icon = bonusGoldIcon.Get()) {
        // The handler gets its own copy of the reference, so it doesn't need this screen when the
        // slide ends.
        engine::Ref<engine::GameObject> bar = bonusGoldBar;
        engine::Tweens::To([icon] { return icon->anchoredPosition.x; },
                           [icon](float x) { icon->anchoredPosition.x = x; }, kBonusIconX, kBonusSlide, icon)
            .OnComplete([bar] { SetShown(bar, true); });
    }
    co_await engine::WaitForSeconds(kBonusDelay);
    // The bonus moves visibly from its bar into the reward; nothing is paid here.
    auto b = std::make_shared<int>(bonus);
    // The counters are shared pointers because the tweens outlive this coroutine's locals. Each
    // getter and setter pair works on the same integer, which stays alive as long as either holds
    // it.
    auto a = std::make_shared<int>(reward - bonus);
    engine::Tweens::ToInt([b] { return *b; },
                          [this, b](int v) {
                              *b = v;
                              SetText(bonusGoldText, v);
                          },
                          0, kBonusCount, this);
    // Forgets the tick of any earlier count, so the first step of this one sends a coin whatever
    // lastTickAt_ holds.
    ticked_ = false;
    // Runs for the same time as the count above, so the bonus falls from 450 to 0 while the reward
    // climbs from 300 to 750. The end of this one starts the bonus row's exit.
    engine::Tweens::ToInt([a] { return *a; },
                          [this, a](int v) {
                              // Compared before the counter is overwritten. A small bonus can
                              // repeat the same whole number over several updates, and those must
                              // not send a coin.
                              const bool stepped = v != *a;
                              *a = v;
                              SetText(rewardTxt, v);
                              if (stepped) CountStep();
                          },
                          reward, kBonusCount, this)
        .OnComplete([this] { BonusLeaves(); });
}

void EndGameScreen::CountStep() {
    const float now = engine::Time::time();
    // Steps that come too soon are dropped, not queued. With a gap of 0.05 s, a count of 0.5 s
    // sends about ten coins, however large the bonus is.
    if (ticked_ && now - lastTickAt_ < coinTickGap) return;
    ticked_ = true;
    lastTickAt_ = now;
    CoinFlight* coins = coinFlight.Get();
    engine::RectTransform* from = bonusGoldIcon.Get();
    engine::RectTransform* to = coinTarget.Get();
    // The coin needs the flight and both of its ends; the tick below sounds even without them.
    if (coins && from && to) coins->Launch(*from, *to);
    if (managers::EffectManager* fx = managers::EffectManager::Instance.Get()) fx->SpawnCoinTickSound();
}

void EndGameScreen::BonusLeaves() {
    // The bonus is in the reward now: its row fades out and the reward row takes the middle.
    if (engine::RectTransform* row = rewardRow.Get())
        engine::Tweens::To([row] { return row->anchoredPosition.y; }, [row](float y) { row->anchoredPosition.y = y; },
                           rewardRowAloneY, kBonusLeave, row);
    engine::GameObject* group = bonusGold.Get();
    engine::CanvasGroup* fade = group ? group->GetComponent<engine::CanvasGroup>() : nullptr;
    // Without a group to fade, the row goes at once and the win is marked here, since no fade will
    // end to mark it.
    if (!fade) {
        SetShown(bonusGold, false);
        engine::Moments::Mark("win");
        return;
    }
    engine::Ref<engine::GameObject> shown = bonusGold;
    engine::Tweens::Fade(fade, 0.0f, kBonusLeave).OnComplete([shown] {
        if (engine::GameObject* g = shown.Get()) {
            g->GetComponent<engine::CanvasGroup>()->alpha = 1.0f;  // whole again the next time it shows
            g->SetActive(false);
        }
        engine::Moments::Mark("win");
    });
}

// Needs no count-up: the full reward is written at once and its row goes straight to the lone
// position.
void EndGameScreen::ShowLose() {
    if (managers::EffectManager* fx = managers::EffectManager::Instance.Get()) fx->SpawnLoseStinger();
    SetShown(victory, false);
    SetShown(lose, true);
    PlaceRewardRow(false);
    if (engine::Text* line = loseText.Get()) line->text = DefeatLine();
    SetText(rewardTxt, reward);
}

// Castle shares the final return with a value outside the enum, so there is a line to show in
// every case. The reference points into this component's own strings.
const std::string& EndGameScreen::DefeatLine() const {
    switch (defeatCause_) {
        case DefeatCause::Track: return loseOnTrack;
        case DefeatCause::Boss: return loseToBoss;
        case DefeatCause::Castle: break;
    }
    return loseAtCastle;
}

void EndGameScreen::OnRotateEvent(int index) {
    // The needle ticks as it crosses into another sector, once the player can see it (it swings
    // behind the waiting panel too); the loop's restart on the sector it left is no crossing.
    const engine::GameObject* popup = rewardPopup.Get();
    managers::EffectManager* fx = managers::EffectManager::Instance.Get();
    // Must run before xN_ads is overwritten, as the old value is what tells a crossing from a
    // repeat.
    if (fx && index != xN_ads && popup && popup->activeInHierarchy()) fx->SpawnNeedleTick();
    // The index is used directly as the multiplier, so the offer text refreshed below already
    // follows the new sector.
    xN_ads = index;
    SetText(adRewardTxt, VideoReward());
}

int EndGameScreen::VideoReward() const {
    // Multiplied in 64 bits and then clamped, so a large reward stops at the int limit instead of
    // wrapping.
    const int64_t paid = int64_t{xN_ads} * reward;
    return static_cast<int>(std::clamp<int64_t>(paid, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The check here only stops further clicks after a payout. Several ads may still be pending, so
// Collect checks again when a callback arrives.
void EndGameScreen::OnClick_Continue() {
    if (collected_) return;
    LogPopup(1, 0, 0, 1);
    // The ad can end after this screen is gone, so the callback holds a reference it can test, not
    // a bare pointer.
    engine::Ref<EndGameScreen> self(this);
    managers::IAdsFacade::Current().ShowInterstitial([self] {
        EndGameScreen* screen = self.Get();
        if (!screen || !screen->Collect(screen->reward)) return;
        // Copied before Leave, so the gold log doesn't read the screen once it has been told to
        // go.
        const int paid = screen->reward;
        screen->Leave();
        LogGold("in_win", paid);
    });
}

void EndGameScreen::OnClick_Video() {
    if (collected_) return;
    LogPopup(1, 1, 0, 0);
    engine::Ref<EndGameScreen> self(this);
    managers::IAdsFacade::Current().ShowRewardedVideo(
        [self] {
            EndGameScreen* screen = self.Get();
            // Tested before the success is logged, so a callback that comes after a payout neither
            // logs nor pays.
            if (!screen || screen->collected_) return;
            LogPopup(1, 0, 1, 0);
            // The needle's value when the video paid out.
            const int paid = screen->VideoReward();
            // The result can be ignored because collected_ was tested just above.
            screen->Collect(paid);
            screen->Leave();
            LogGold("in_video_win", paid);
        },
        nullptr);
}

bool EndGameScreen::Collect(int amount) {
    if (collected_) return false;
    // Set before the payment, so a second call returns false even if it comes while the first is
    // under way. Without a data manager the call still returns true, and the player can leave the
    // screen.
    collected_ = true;
    managers::DataManager* data = Data();
    if (!data) return true;
    data->CollectReward(isWin, amount);
    return true;
}

void EndGameScreen::Leave() {
    const managers::DataManager* data = Data();
    // The chest opens only at exactly kMaxKeys. If there is no screen manager to open it, the next
    // scene loads instead.
    if (data && data->userData().CurrentKeys == managers::kMaxKeys) {
        if (managers::UIManager* screens = managers::UIManager::Instance.Get()) {
            screens->OnRewardEndgame();
            return;
        }
    }
    LoadNextGameplayScene();
}

}  // namespace rookmarch::ui

// The quoted names are what scene data and event bindings refer to, so renaming one here means
// changing them there too.
ENGINE_REGISTER_COMPONENT(rookmarch::ui::EndGameScreen, "rookmarch.ui.EndGameScreen", engine::Behaviour) {
    using T = rookmarch::ui::EndGameScreen;
    t.Field("xN_ads", &T::xN_ads);
    t.Field("rewardTxt", &T::rewardTxt).Required();
    t.Field("canvasGroup", &T::canvasGroup).Required();
    t.Field("bg", &T::bg).Required();
    t.Field("rewardPopup", &T::rewardPopup).Required();
    t.Field("waitPopup", &T::waitPopup).Required();
    t.Field("animator", &T::animator).Required();
    t.Field("victory", &T::victory).Required();
    t.Field("adRewardTxt", &T::adRewardTxt).Required();
    t.Field("bonusGold", &T::bonusGold).Required();
    t.Field("bonusGoldIcon", &T::bonusGoldIcon).Required();
    t.Field("bonusGoldBar", &T::bonusGoldBar).Required();
    t.Field("bonusGoldText", &T::bonusGoldText).Required();
    t.Field("lose", &T::lose).Required();
    t.Field("isWin", &T::isWin);
    t.Field("reward", &T::reward);
    t.Field("loseText", &T::loseText).Required();
    t.Field("loseOnTrack", &T::loseOnTrack);
    t.Field("loseAtCastle", &T::loseAtCastle);
    t.Field("loseToBoss", &T::loseToBoss);
    t.Field("rewardRow", &T::rewardRow).Required();
    t.Field("rewardRowAloneY", &T::rewardRowAloneY);
    t.Field("coinFlight", &T::coinFlight).Required();
    t.Field("coinTarget", &T::coinTarget).Required();
    // Zero is allowed and lets every step of the count send a coin.
    t.Field("coinTickGap", &T::coinTickGap, engine::FieldRange::AtLeast(0));
    t.Method("OnClick_Continue", &T::OnClick_Continue);
    t.Method("OnClick_Video", &T::OnClick_Video);
    t.Method("OnRotateEvent", &T::OnRotateEvent);
}
