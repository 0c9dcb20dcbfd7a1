#pragma once

#include <functional>

namespace rookmarch::managers {

// What the screens ask of the ads facade (AdsManager): a rewarded video whose continuation runs
// only when it paid out, and an interstitial that always continues. The facade installs itself
// with SetCurrent when it wakes and clears it before it goes. With none installed there is no ad
// to show, and the calls behave as the facade does without fill: the rewarded video's fail
// callback runs at once (nothing happens without one), the interstitial continues at once.
class IAds {
public:
    using Callback = std::function<void()>;
    virtual ~IAds() = default;
    virtual void ShowRewardedVideo(Callback callback, Callback fail) = 0;
    virtual void ShowInterstitial(Callback callback) = 0;

    static IAds* Current();
    static void SetCurrent(IAds* ads);

    // The screens' calls: through the installed facade, or as described above without one.
    static void RewardedVideo(Callback callback, Callback fail);
    static void Interstitial(Callback callback);
};

}  // namespace rookmarch::managers
