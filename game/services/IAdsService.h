#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rookmarch::services {

// Which show an event belongs to. The caller picks it when it asks for the show and every event
// of that show carries it back, so a late event of an old show is never taken for a new one.
using AdTicket = uint64_t;

// What a rewarded video paid.
struct AdPlacementInfo {
    std::string placementName = "DefaultRewardedVideo";
    std::string rewardName = "Reward";
    int rewardAmount = 1;
    AdTicket ticket = 0;
};

struct AdError {
    int code = 0;
    std::string description;
};

enum class BannerSize { Standard };  // 320 x 50 points
enum class BannerPosition { Top, Bottom };

// Everything the ad service reports. Handlers run on the service's own thread: they must not
// touch game objects; post to the main-thread dispatcher instead.
class IAdsEvents {
public:
    virtual ~IAdsEvents() = default;

    // Rewarded video.
    virtual void OnRewardedVideoAdOpened(AdTicket) {}
    virtual void OnRewardedVideoAdClosed(AdTicket) {}
    virtual void OnRewardedVideoAvailabilityChanged(bool /*available*/) {}
    virtual void OnRewardedVideoAdStarted(AdTicket) {}
    virtual void OnRewardedVideoAdEnded(AdTicket) {}
    virtual void OnRewardedVideoAdRewarded(const AdPlacementInfo&) {}
    virtual void OnRewardedVideoAdShowFailed(AdTicket, const AdError&) {}
    virtual void OnRewardedVideoAdClicked(AdTicket) {}

    // Interstitial.
    virtual void OnInterstitialAdReady() {}
    virtual void OnInterstitialAdLoadFailed(const AdError&) {}
    virtual void OnInterstitialAdShowSucceeded(AdTicket) {}
    virtual void OnInterstitialAdShowFailed(AdTicket, const AdError&) {}
    virtual void OnInterstitialAdClicked(AdTicket) {}
    virtual void OnInterstitialAdOpened(AdTicket) {}
    virtual void OnInterstitialAdClosed(AdTicket) {}

    // Banner.
    virtual void OnBannerAdLoaded() {}
    virtual void OnBannerAdLoadFailed(const AdError&) {}
    virtual void OnBannerAdClicked() {}
    virtual void OnBannerAdScreenPresented() {}
    virtual void OnBannerAdScreenDismissed() {}
    virtual void OnBannerAdLeftApplication() {}
};

// An ad network as the game uses it: banner, interstitials and rewarded videos. Calls come from
// the main thread, except LoadInterstitial, which an event handler may also call; the two
// availability questions are safe from any thread.
class IAdsService {
public:
    virtual ~IAdsService() = default;

    virtual void ValidateIntegration() = 0;
    virtual void Init(const std::string& appKey, const std::vector<std::string>& adUnits) = 0;

    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void DestroyBanner() = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial(AdTicket ticket) = 0;

    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo(AdTicket ticket) = 0;

    virtual void OnApplicationPause(bool paused) = 0;

    // Handlers stay until removed. After RemoveEvents no new event reaches them; one already
    // running on the network thread may still finish, so handlers own what they touch.
    virtual void AddEvents(std::shared_ptr<IAdsEvents> events) = 0;
    virtual void RemoveEvents(const std::shared_ptr<IAdsEvents>& events) = 0;
};

// The process-wide ad service the ads facade talks to.
class AdsService {
public:
    // The installed service, or null: with none installed (tools, tests without ads) the facade
    // behaves as a network with no fill.
    static IAdsService* Get();
    static void Install(std::shared_ptr<IAdsService> service);
    static std::shared_ptr<IAdsService> Installed();
    static void Reset();
};

}  // namespace rookmarch::services
