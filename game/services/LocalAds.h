#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Ref.h"
#include "game/services/LocalAdNetwork.h"

#include <memory>

namespace rookmarch::services {

class AdScreen;

// The built-in ad network plugged into the app: installed as the ad service for as long as this
// object lives, its clock moved at the end of every frame (after every show the frame asked for,
// so its answers are in before the next frame's dispatch), and its screen built on first use.
class LocalAds final : public engine::EngineSystem {
public:
    explicit LocalAds(LocalAdNetworkSettings settings = {});
    ~LocalAds() override;

    LocalAds(const LocalAds&) = delete;
    LocalAds& operator=(const LocalAds&) = delete;

    const char* SystemName() const override { return "local-ads"; }
    void Input() override;
    void EndFrame() override;

    LocalAdNetwork& network() { return *network_; }
    // The ad screen, once the first frame has built it (null before, and after a shutdown).
    AdScreen* screen() const;

private:
    void BuildScreen();

    std::shared_ptr<LocalAdNetwork> network_;
    engine::Ref<AdScreen> screen_;
    // Alive while this object is: a posted build of the screen checks it first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool buildPosted_ = false;
};

}  // namespace rookmarch::services
