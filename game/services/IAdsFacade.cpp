#include "game/services/IAdsFacade.h"

namespace rookmarch::managers {

namespace {

// No ad service at all: behaves like a network with no fill.
class NoAds final : public IAdsFacade {
public:
    void ShowRewardedVideo(Callback, Callback fail) override {
        if (fail) fail();
    }
    void ShowInterstitial(Callback callback) override {
        if (callback) callback();
    }
};

NoAds g_noAds;
IAdsFacade* g_ads = nullptr;

}  // namespace

IAdsFacade& IAdsFacade::Current() { return g_ads ? *g_ads : g_noAds; }
bool IAdsFacade::Installed() { return g_ads != nullptr; }
void IAdsFacade::SetCurrent(IAdsFacade* ads) { g_ads = ads; }

}  // namespace rookmarch::managers
