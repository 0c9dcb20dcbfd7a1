#include "game/services/LocalAds.h"

#include "engine/core/Dispatcher.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/services/AdScreen.h"

namespace rookmarch::services {

LocalAds::LocalAds(LocalAdNetworkSettings settings) : network_(std::make_shared<LocalAdNetwork>(settings)) {
    AdsService::Install(network_);
    engine::Engine::Get().AddSystem(this);
    BuildScreen();
}

LocalAds::~LocalAds() {
    engine::Engine::Get().RemoveSystem(this);
    // The screen reads the network; it goes first.
    if (AdScreen* s = screen_.Get()) engine::DestroyImmediate(s->gameObject());
    if (AdsService::Installed() == network_) AdsService::Reset();
}

AdScreen* LocalAds::screen() const { return screen_.Get(); }

void LocalAds::BuildScreen() {
    if (!screen_ && engine::Engine::Get().scenes().activeScene()) screen_ = AdScreen::Create(*network_);
}

void LocalAds::Input() {
    // The screen is a long-lived object; a shutdown takes it with everything else, and the first
    // frame of a scene builds it again. Not from inside this hook: its canvas may add a system.
    if (screen_ || buildPosted_) return;
    buildPosted_ = true;
    std::weak_ptr<bool> alive = alive_;
    engine::MainThreadDispatcher::Get().Post([this, alive] {
        if (alive.expired()) return;
        buildPosted_ = false;
        BuildScreen();
    });
}

void LocalAds::EndFrame() { network_->Tick(engine::Time::unscaledTime()); }

}  // namespace rookmarch::services
