#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/services/AdContinuation.h"
#include "game/services/IAdsFacade.h"
#include "game/services/IAdsService.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace rookmarch::managers {

// The game's one door to the ad network: starts it, keeps a banner at the bottom and an
// interstitial loaded, and shows rewarded videos and interstitials with a continuation. Lives in
// the loading scene and survives every scene load; the registered one is also the screens'
// IAdsFacade. All calls come from the main thread; the
// continuations run there too, through the main-thread dispatcher, in a later frame.
class AdsManager : public engine::Behaviour, public IAdsFacade {
public:
    // A show that gets no answer from the network in this many seconds (unscaled) counts as failed.
    static constexpr float kShowAnswerTimeout = 10.0f;

    // The registered facade; the first one that wakes keeps the place.
    static engine::Ref<AdsManager> Instance;

    // Scene data: the application key handed to the network at start.
    std::string appKey;

    // The continuations of the rewarded video and the interstitial being shown; at most one each.
    services::AdContinuation rewardedVideoCallback;
    services::AdContinuation interstitialCallback;

    // Rewarded video: with one available, `callback` runs once it has paid out (never if it is
    // closed early or fails to show). With none, `fail` (if given) runs at once, inside this call.
    void ShowRewardedVideo(Callback callback, Callback fail = {}) override;
    // Interstitial: with one ready, `callback` runs once it is closed (or, in a later frame, once it
    // failed to show or got no answer). With none, `callback` runs at once, inside this call, and a
    // new interstitial is requested.
    void ShowInterstitial(Callback callback) override;
    // Asks for the standard banner at the bottom of the screen; it shows once loaded.
    void ShowBanner();
    void DestroyBanner();

    // An ad was asked for and has neither closed nor failed yet (the screens may wait on it).
    bool IsShowingAd() const;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    class Events;
    enum class ShowKind { None, RewardedVideo, Interstitial };

    void BeginShow(ShowKind kind, services::AdTicket ticket);

    // The network this facade started and subscribed to, picked when it is first activated.
    std::shared_ptr<services::IAdsService> service_;
    std::shared_ptr<Events> events_;
    services::AdTicket nextTicket_ = 1;
    // The show waiting for its answer; the answer comes from the service thread.
    ShowKind pendingKind_ = ShowKind::None;
    services::AdTicket pendingTicket_ = 0;
    float pendingSince_ = 0.0f;
    // What the network last said about a show, written by its thread; shared with the handlers
    // so that an event still running when the facade goes touches nothing freed.
    struct Answers {
        std::atomic<services::AdTicket> answered{0};  // opened, or finished
        std::atomic<services::AdTicket> finished{0};  // closed or failed to show
    };
    std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
};

}  // namespace rookmarch::managers
