#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/services/AdPresentation.h"

#include <optional>
#include <string>

namespace engine {
class Button;
class GameObject;
class Text;
class UiImage;
}  // namespace engine

namespace rookmarch::services {

class LocalAdNetwork;

// The built-in network's full-screen ads and its banner, drawn on a canvas above every screen
// of the game. A shown ad takes every pointer until it is closed. A rewarded video counts its
// seconds down and pays only when closed after the count; an interstitial's close button comes
// after a short delay. Times are unscaled and stand still while the app is paused.
class AdScreen : public engine::Behaviour {
public:
    static constexpr int kSortingOrder = 1000;

    // Builds the screen on a new long-lived object. The network must outlive it.
    static AdScreen* Create(LocalAdNetwork& network);

    bool IsShowing() const { return current_.has_value(); }
    std::optional<AdFormat> showingFormat() const;
    // The close button, while it can be pressed.
    engine::Button* closeButton() const;
    bool IsBannerVisible() const;
    // The seconds a rewarded video still needs before it pays (0 once it has).
    float secondsToReward() const;

    void Update() override;

private:
    void Build();
    void Present(const AdPresentation& p);
    void Close();
    void Refresh();

    LocalAdNetwork* network_ = nullptr;
    std::optional<AdPresentation> current_;
    float elapsed_ = 0.0f;
    int shownSeconds_ = -1;
    bool closeShown_ = false;

    engine::Ref<engine::GameObject> panel_, banner_, closeObject_, progressObject_;
    engine::Ref<engine::Button> close_, content_;
    engine::Ref<engine::UiImage> contentImage_, progress_;
    engine::Ref<engine::Text> title_, tagline_, countdown_;
};

}  // namespace rookmarch::services
