/*
 * Forwards ad requests to the registered facade, held as a plain unowned pointer, or settles them
 * immediately when none is set.
 */
#include "game/services/IAds.h"

namespace rookmarch::managers {

namespace {
IAds* g_ads = nullptr;
}

IAds* IAds::Current() { return g_ads; }
void IAds::SetCurrent(IAds* ads) { g_ads = ads; }

void IAds::RewardedVideo(Callback callback, Callback fail) {
    if (g_ads) {
        g_ads->ShowRewardedVideo(std::move(callback), std::move(fail));
        return;
    }
    // Reached only without a facade, so fail has not been moved from.
    if (fail) fail();
}

void IAds::Interstitial(Callback callback) {
    if (g_ads) {
        g_ads->ShowInterstitial(std::move(callback));
        return;
    }
    if (callback) callback();
}

}  // namespace rookmarch::managers
