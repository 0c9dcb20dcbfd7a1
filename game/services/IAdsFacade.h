#pragma once

#include <functional>

namespace rookmarch::managers {

// What the screens ask of the ads facade (AdsManager): a rewarded video that pays out, and an
// interstitial in front of a reward. The facade installs itself with SetCurrent when it wakes.
class IAdsFacade {
public:
    using Callback = std::function<void()>;

    virtual ~IAdsFacade() = default;

    // A video available: it is shown and `callback` runs on the main thread in a later frame, once,
    // if it pays out. None available: `fail` (when given) runs at once, inside this call.
    virtual void ShowRewardedVideo(Callback callback, Callback fail) = 0;
    // An interstitial ready: it is shown and `callback` runs on the main thread in a later frame
    // after it closed. None ready: `callback` runs at once, inside this call.
    virtual void ShowInterstitial(Callback callback) = 0;

    // The installed facade; with none, one that never has an ad (the player still gets every
    // plain reward, and video offers report no fill).
    static IAdsFacade& Current();
    static bool Installed();
    // The installer must clear it (SetCurrent(nullptr)) before it goes away.
    static void SetCurrent(IAdsFacade* ads);
};

}  // namespace rookmarch::managers
