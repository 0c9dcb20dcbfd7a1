#pragma once

#include "game/services/AdPresentation.h"
#include "game/services/IAdsService.h"
#include "game/services/LocalAdMode.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rookmarch::services {

struct LocalAdNetworkSettings {
    LocalAdMode mode = LocalAdMode::Available;
    float rewardedVideoLoadSeconds = 1.5f;  // latency of each load, on the network's clock
    float interstitialLoadSeconds = 1.0f;
    float bannerLoadSeconds = 0.5f;
    float videoSeconds = 5.0f;              // a rewarded video pays after this much watching
    float interstitialCloseDelay = 2.0f;    // an interstitial's close button shows after this
    float closeEarlyAfter = 1.5f;           // close-early: the viewer gives up this far into a video
    // Lockstep: each Tick waits until the network has raised every event due by then, so a run
    // with a fixed frame time sees every answer in the same frame each time. Free: ticks only move
    // the clock and the thread answers when it gets to it.
    bool lockstep = true;
    // Wall seconds a lockstep tick waits before taking the network as hung and going on without.
    float lockstepWaitLimit = 2.0f;
};

// An ad network that runs in the process: ads load with a latency on the network's own thread,
// availability is reported and every event is raised from that thread, and a shown ad is handed
// to the main thread as an AdPresentation (the AdScreen draws it and reports how it ended).
//
// In a build without worker threads (the web) there is no network thread: each Tick runs the work
// due by then on the main thread, as a lockstep tick waits for it on the desktop.
//
// The network's clock is the app's: the main thread moves it forward with Tick(now) every frame,
// in unscaled seconds, so latencies follow the game's frame time (exact under a fixed frame time)
// and stand still while the app is paused.
class LocalAdNetwork final : public IAdsService {
public:
    explicit LocalAdNetwork(LocalAdNetworkSettings settings = {});
    ~LocalAdNetwork() override;

    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // IAdsService
    void ValidateIntegration() override;
    void Init(const std::string& appKey, const std::vector<std::string>& adUnits) override;
    void LoadBanner(BannerSize size, BannerPosition position) override;
    void DestroyBanner() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override;
    void ShowInterstitial(AdTicket ticket) override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo(AdTicket ticket) override;
    void OnApplicationPause(bool paused) override;
    void AddEvents(std::shared_ptr<IAdsEvents> events) override;
    void RemoveEvents(const std::shared_ptr<IAdsEvents>& events) override;

    // Main thread, once a frame: the network's clock is now `now` seconds.
    void Tick(double now);
    // Main thread: the next ad to put on screen, if the network has one for it.
    std::optional<AdPresentation> TakePresentation();
    // Main thread: how a presented ad left the screen. `watched`: the video ran to its end.
    void PresentationClosed(AdTicket ticket, bool watched);
    void PresentationClicked(AdTicket ticket);

    // Any thread.
    bool IsBannerShown() const;
    bool IsPaused() const;
    // A lockstep tick waited past its limit: the thread is taken as hung and no longer waited for.
    bool IsHung() const;
    const LocalAdNetworkSettings& settings() const { return settings_; }

private:
    struct Core;

    const LocalAdNetworkSettings settings_;
    // Everything the thread touches; the thread holds it too, so a thread that never comes back
    // (stuck in a handler, say) is let go at destruction without anything freed under it.
    std::shared_ptr<Core> core_;
    std::thread thread_;
};

}  // namespace rookmarch::services
