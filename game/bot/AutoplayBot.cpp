#include "game/bot/AutoplayBot.h"

#include "engine/core/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/bot/RunObserver.h"
#include "game/bot/ScreenButtons.h"
#include "game/characters/Controller.h"
#include "game/characters/PlayerInput.h"
#include "game/data/DataManager.h"
#include "game/gameplay/GameplayManager.h"
#include "game/opponents/CanonController.h"
#include "game/services/AdScreen.h"
#include "game/services/AdsManager.h"
#include "game/ui/BoxItem.h"
#include "game/ui/RewardScreen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace rookmarch::bot {

namespace {
using managers::GameplayManager;

engine::Vec2 ScreenPoint(float fx, float fy) {
    return {static_cast<float>(engine::Screen::width()) * fx, static_cast<float>(engine::Screen::height()) * fy};
}

constexpr int kMaxMenuTaps = 8;

// The touch field's scale from screen pixels to its drag units.
constexpr float kTouchScale = 0.1f;

// Where a finger goes down to start a run: the open middle of the play area first.
constexpr std::array<engine::Vec2, 4> kStartPoints{{{0.5f, 0.45f}, {0.5f, 0.6f}, {0.3f, 0.5f}, {0.7f, 0.5f}}};
}  // namespace

AutoplayBot::AutoplayBot(RunObserver& observer, std::function<services::AdScreen*()> adScreen, Settings settings)
    : observer_(observer), adScreen_(std::move(adScreen)), settings_(settings) {}

bool AutoplayBot::Waiting() {
    if (wait_ <= 0.0f) return false;
    wait_ -= engine::Time::unscaledDeltaTime();
    return true;
}

void AutoplayBot::Wait(float seconds) { wait_ = std::max(wait_, seconds); }

bool AutoplayBot::Tap(std::string_view method) {
    engine::Button* button = ScreenButtons::Find(method);
    if (!button) return false;
    const auto at = ScreenButtons::TapPoint(*button);
    if (!at) return false;
    finger_.Tap(*at);
    Wait(settings_.settleSeconds);
    return true;
}

bool AutoplayBot::TapClosedBox() {
    const ui::RewardScreen* chest = ui::RewardScreen::Instance.Get();
    if (!chest || !chest->isActiveAndEnabled() || !chest->CanOpen()) return false;
    for (const engine::Ref<ui::BoxItem>& item : chest->items) {
        const ui::BoxItem* box = item.Get();
        if (!box || box->Opened() || !box->gameObject()->activeInHierarchy()) continue;
        const engine::Button* button = box->GetComponent<engine::Button>();
        if (!button || !button->IsInteractable()) continue;
        if (const auto at = ScreenButtons::TapPoint(*button)) {
            finger_.Tap(*at);
            Wait(settings_.settleSeconds);
            return true;
        }
    }
    return false;
}

void AutoplayBot::Input() {
    finger_.Update();
    if (finger_.IsTapping()) return;

    if (observer_.TakeStuck()) {
        Recover();
        return;
    }
    // An ad in front of everything comes first.
    if (services::AdScreen* screen = adScreen_ ? adScreen_() : nullptr; screen && screen->IsShowing()) {
        Ad(*screen);
        return;
    }
    GameplayManager* gm = GameplayManager::Instance.Get();
    if (!gm) {
        finger_.Up();
        return;
    }
    if (gm->GetInstanceID() != scannedFor_) {
        // A new run's scene: have a look at its track.
        scannedFor_ = gm->GetInstanceID();
        ++runIndex_;
        track_.Scan();
        startTries_ = 0;
        menuTaps_ = 0;
        menuFor_ = 0.0f;
        blockedFront_ = -std::numeric_limits<float>::max();
        blockedFor_ = 0.0f;
        holdFor_ = 0.0f;
        noHoldBefore_ = -std::numeric_limits<float>::max();
        videoTried_ = moreKeysTried_ = false;
        sinceVideo_ = 0.0f;
        finger_.Up();
        Wait(settings_.settleSeconds);
    }
    // Sweepers are watched from the first frame on, so their swing is known when the crowd comes.
    if (!GameplayManager::EndGame) track_.Watch();
    if (GameplayManager::EndGame) {
        End(*gm);
    } else if (GameplayManager::MainMenu) {
        Menu(*gm);
    } else if (gm->mode == managers::Mode::Canon) {
        Cannon(*gm);
    } else {
        Run(*gm);
    }
}

void AutoplayBot::Ad(services::AdScreen& screen) {
    finger_.Up();
    engine::Button* close = screen.closeButton();
    if (!close) return;
    // A rewarded video is watched to its end; an interstitial is closed as soon as it can be.
    if (screen.showingFormat() == services::AdFormat::RewardedVideo && screen.secondsToReward() > 0.0f) return;
    if (Waiting()) return;
    if (auto at = ScreenButtons::TapPoint(*close)) {
        finger_.Tap(*at);
        Wait(settings_.settleSeconds);
    }
}

void AutoplayBot::Menu(GameplayManager&) {
    menuFor_ += engine::Time::unscaledDeltaTime();
    if (finger_.IsDown()) {
        // The finger is down but the run has not started: it landed on something else.
        finger_.Up();
        Wait(settings_.settleSeconds);
        return;
    }
    if (Waiting()) return;
    // One upgrade the gold pays for, the cheapest first (attack before defence before income).
    if (managers::DataManager* data = managers::DataManager::Instance.Get()) {
        const managers::UserData& r = data->userData();
        struct Offer {
            int price;
            const char* method;
        };
        std::array<Offer, 3> offers{{{r.AttackRequired, "OnClick_UpgradeAtk"},
                                     {r.DefendRequired, "OnClick_UpgradeDef"},
                                     {r.GoldRequired, "OnClick_UpgradeGold"}}};
        std::stable_sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.price < b.price; });
        // (A few taps a menu at most, should a row not take the gold.)
        bool affordable = false;
        for (const Offer& o : offers) {
            if (r.Gold < o.price) continue;
            affordable = true;
            if (menuTaps_ < kMaxMenuTaps && Tap(o.method)) {
                ++menuTaps_;
                return;
            }
        }
        // The rows cannot be seen, let alone tapped, while the menu is still fading in.
        if (affordable && menuTaps_ < kMaxMenuTaps && menuFor_ < settings_.menuFadeSeconds) return;
    }
    // A finger that did not start the run met an overlay: the upgrade tutorial lets go on a tap.
    if (startTries_ >= 2 && menuTaps_ < kMaxMenuTaps && Tap("OnClick")) {
        ++menuTaps_;
        return;
    }
    // Start the run: a finger down on the play area, held.
    const engine::Vec2 f = kStartPoints[static_cast<size_t>(startTries_++) % kStartPoints.size()];
    finger_.Down(ScreenPoint(f.x, f.y));
}

void AutoplayBot::Run(GameplayManager& gm) {
    const auto crowd = gm.GetPosXCamera();
    float front = -std::numeric_limits<float>::max();
    for (const Stridewell::Controller* c : gm.playersList)
        if (c && c->state == Stridewell::State::Run) front = std::max(front, c->transform()->position().z);
    const TrackLookahead::Plan plan = crowd ? track_.Choose(gm) : TrackLookahead::Plan{};
    // A sweeper about to cross the crowd's way: the finger lifts short of it, the crowd watches one
    // swing for the moment it meets the fewest, and goes then.
    if (plan.sweepers && plan.swept > settings_.clearSwept && plan.standSafe && front >= noHoldBefore_ &&
        (holdFor_ > 0.0f || plan.firstHit < settings_.standWithin) && Stridewell::PlayerInput::canControl) {
        const float watch = plan.period > 0.0f ? plan.period : settings_.watchSeconds;
        bool hold = holdFor_ < watch;
        if (hold)
            bestSwept_ = std::min(bestSwept_, plan.swept);
        else
            hold = plan.swept > bestSwept_ + settings_.goWithin && holdFor_ < 2.0f * watch;
        if (hold) {
            holdFor_ += engine::Time::unscaledDeltaTime();
            finger_.Up();
            blockedFront_ = front;
            blockedFor_ = 0.0f;
            return;
        }
    }
    if (holdFor_ > 0.0f) noHoldBefore_ = front + settings_.holdAgainAfter;
    holdFor_ = 0.0f;
    bestSwept_ = 1.0f;
    if (!finger_.IsDown()) {
        finger_.Down(ScreenPoint(0.5f, 0.45f));
        return;
    }
    if (!crowd) return;
    // A crowd that runs but gets nowhere is held up by something: that lane is given up.
    if (front > blockedFront_ + 0.25f || !Stridewell::PlayerInput::canControl) {
        blockedFront_ = front;
        blockedFor_ = 0.0f;
    } else if ((blockedFor_ += engine::Time::unscaledDeltaTime()) > 1.0f) {
        track_.Block(*crowd - 1.0f, *crowd + 1.0f, front - 0.5f, front + 2.0f);
        blockedFor_ = 0.0f;
    }
    const float target = plan.x;
    const float error = target - *crowd;
    float step = 0.0f;
    if (std::fabs(error) > settings_.steerDeadBand)
        step = std::clamp(error * settings_.steerGain, -settings_.steerMaxStep, settings_.steerMaxStep);
    engine::Vec2 at = finger_.position();
    at.x += step;
    const float w = static_cast<float>(engine::Screen::width());
    if (at.x < w * 0.05f || at.x > w * 0.95f) {
        // Out of room for the thumb: lift it and put it down in the middle again.
        finger_.Up();
        finger_.Down(ScreenPoint(0.5f, 0.45f));
        return;
    }
    finger_.MoveTo(at);
}

void AutoplayBot::Cannon(GameplayManager& gm) {
    if (!finger_.IsDown()) {
        finger_.Down(ScreenPoint(0.5f, 0.35f));
        return;
    }
    const auto* cannon = dynamic_cast<const controller::CanonController*>(gm.canonController);
    const engine::Transform* muzzle = cannon ? cannon->_firePoint.Get() : nullptr;
    if (!muzzle) return;
    const engine::Vec3 from = muzzle->position();
    // The walker nearest the cannon.
    const Stridewell::Controller* target = nullptr;
    float best = 0.0f;
    for (const Stridewell::Controller* e : gm.enemiesList) {
        if (!e || !e->gameObject()->activeInHierarchy()) continue;
        const engine::Vec3 d = e->transform()->position() - from;
        const float d2 = d.x * d.x + d.z * d.z;
        if (!target || d2 < best) {
            target = e;
            best = d2;
        }
    }
    if (!target) return;
    // Dragging right turns the muzzle right, as seen from behind it.
    const engine::Vec3 f = muzzle->forward();
    const engine::Vec3 right{f.z, 0.0f, -f.x};
    const engine::Vec3 to = target->transform()->position() - from;
    const float error = std::atan2(to.x * right.x + to.z * right.z, to.x * f.x + to.z * f.z);
    // A drag of d touch units aims 3 |d| d degrees away: the drag that aims right at the target.
    float step = 0.0f;
    const float degrees = std::fabs(error) * 57.2958f;
    if (degrees > 0.5f)
        step = std::copysign(std::min(std::sqrt(degrees / 3.0f) / kTouchScale, settings_.steerMaxStep), error);
    engine::Vec2 at = finger_.position();
    at.x += step;
    const float w = static_cast<float>(engine::Screen::width());
    if (at.x < w * 0.05f || at.x > w * 0.95f) {
        finger_.Up();
        finger_.Down(ScreenPoint(0.5f, 0.35f));
        return;
    }
    finger_.MoveTo(at);
}

void AutoplayBot::End(GameplayManager&) {
    if (finger_.IsDown()) {
        finger_.Up();
        Wait(settings_.settleSeconds);
        return;
    }
    if (Waiting()) return;
    managers::AdsManager* ads = managers::AdsManager::Instance.Get();
    if (ads && ads->IsShowingAd()) return;  // the ad's answer is on its way

    // The key chest: closed boxes while keys last (an open one takes the tap and gives nothing),
    // one video for more keys, then leave.
    if (TapClosedBox()) return;
    if (!moreKeysTried_ && ScreenButtons::Find("OnClick_GetKeys")) {
        moreKeysTried_ = true;
        if (Tap("OnClick_GetKeys")) {
            Wait(settings_.noVideoSeconds);
            return;
        }
    }
    if (Tap("OnClick_Close")) return;

    // The end-of-run screen: Video on every second run (the even ones), else Continue.
    const bool wantVideo = runIndex_ % 2 == 0;
    if (wantVideo && !videoTried_ && ScreenButtons::Find("OnClick_Video")) {
        videoTried_ = true;
        if (Tap("OnClick_Video")) {
            Wait(settings_.noVideoSeconds);
            return;
        }
    }
    Tap("OnClick_Continue");
}

void AutoplayBot::Recover() {
    // A stuck run is given up: its scene starts over, as a player would restart the app.
    finger_.Up();
    managers::DataManager* data = managers::DataManager::Instance.Get();
    const bool bonus = data && data->userData().CurrentBonusLevel != -1;
    engine::SceneManager& scenes = engine::Engine::Get().scenes();
    const int index = bonus ? 2 : 1;
    if (index < static_cast<int>(scenes.buildList().size()))
        scenes.LoadScene(index);
    else if (engine::Scene* active = scenes.activeScene())
        scenes.LoadScene(active->name());
    scannedFor_ = 0;
}

}  // namespace rookmarch::bot
