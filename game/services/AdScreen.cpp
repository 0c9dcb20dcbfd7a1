/*
 * Builds the ad interface in code and runs it by polling a LocalAdNetwork each frame. Create makes
 * an object that is kept across scene loads and calls Build, which leaves the banner and the panel
 * hidden. Update mirrors the network's banner state, hands a waiting presentation to Present and
 * advances the elapsed time. Refresh turns that time into the countdown, the progress bar and the
 * close button. Close ends the show and reports its ticket to the network. current_ holds the ad
 * on screen and is empty between shows.
 */
#include "game/services/AdScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/LocalAdNetwork.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace rookmarch::services {

namespace {
struct Creative {
    const char* title;
    const char* tagline;
    engine::Color colour;
};
// The network's three house ads.
const std::array<Creative, 3> kCreatives{{
    {"CASTLE CLASH", "Build your keep. Crush the rest.", {0.75f, 0.22f, 0.18f, 1.0f}},
    {"GEM MERGE", "Merge three. Win big. Free to play!", {0.20f, 0.45f, 0.80f, 1.0f}},
    {"FARM TYCOON", "Your farm misses you. Harvest now!", {0.25f, 0.62f, 0.28f, 1.0f}},
}};

// Adds the RectTransform at once, because Rt and its callers use the result without a null check.
engine::GameObject* Child(const char* name, engine::Transform* parent) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->AddComponent<engine::RectTransform>();
    return go;
}

engine::RectTransform* Rt(engine::GameObject* go) { return go->GetComponent<engine::RectTransform>(); }

// A rect pinned by anchors with a size and an offset from the anchor point.
void Place(engine::GameObject* go, engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 offset, engine::Vec2 pivot) {
    engine::RectTransform* rt = Rt(go);
    // With both anchors on one point, sizeDelta is the rect's full size and does not depend on the
    // parent's.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    rt->anchoredPosition = offset;
}

engine::Text* Label(engine::GameObject* go, const char* text, float size, engine::Color colour) {
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = colour;
    // Labels take no pointer hits, so a tap on the words reaches the graphic behind them.
    t->raycastTarget = false;
    t->bestFit = true;
    return t;
}
}  // namespace

AdScreen* AdScreen::Create(LocalAdNetwork& network) {
    engine::GameObject* go = engine::GameObject::Create("AdScreen");
    engine::DontDestroyOnLoad(go);
    go->AddComponent<engine::RectTransform>();
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    go->AddComponent<engine::GraphicRaycaster>();
    auto* screen = go->AddComponent<AdScreen>();
    // Set before the first Update, which does nothing without a network.
    screen->network_ = &network;
    screen->Build();
    return screen;
}

void AdScreen::Build() {
    engine::Transform* root = transform();

    // The banner: a strip along the bottom, shown once the network has loaded it.
    engine::GameObject* banner = Child("Banner", root);
    engine::RectTransform* brt = Rt(banner);
    brt->anchorMin = {0.0f, 0.0f};
    brt->anchorMax = {1.0f, 0.0f};
    brt->pivot = {0.5f, 0.0f};
    // The anchors already span the parent's width, so a width delta of 0 means full width; only
    // the height of 150 is absolute.
    brt->sizeDelta = {0.0f, 150.0f};
    brt->anchoredPosition = {0.0f, 0.0f};
    auto* bimg = banner->AddComponent<engine::UiImage>();
    bimg->color = {0.12f, 0.14f, 0.22f, 1.0f};
    engine::GameObject* btext = Child("Text", banner->transform());
    Rt(btext)->Stretch(24, 10, 120, 10);
    Label(btext, "GEM MERGE - match three, win big!", 44, {1, 1, 1, 1})->alignment = engine::TextAnchor::MiddleLeft;
    engine::GameObject* btag = Child("AdTag", banner->transform());
    // Anchor and pivot both sit at the right edge, so the offset of -20 is the gap between the tag
    // and the banner's end.
    Place(btag, {1.0f, 0.5f}, {90, 56}, {-20, 0}, {1.0f, 0.5f});
    btag->AddComponent<engine::UiImage>()->color = {0.95f, 0.78f, 0.2f, 1.0f};
    engine::GameObject* btagText = Child("Text", btag->transform());
    Rt(btagText)->Stretch();
    Label(btagText, "Ad", 36, {0.1f, 0.1f, 0.1f, 1.0f});
    banner->SetActive(false);
    banner_ = banner;

    // The full-screen ad: covers everything and takes every pointer while it is up.
    engine::GameObject* panel = Child("FullScreenAd", root);
    Rt(panel)->Stretch();
    panel->AddComponent<engine::UiImage>()->color = {0.04f, 0.04f, 0.06f, 0.97f};

    engine::GameObject* content = Child("Content", panel->transform());
    Rt(content)->Stretch(80, 420, 80, 360);
    contentImage_ = content->AddComponent<engine::UiImage>();
    content_ = content->AddComponent<engine::Button>();
    content_->AddListener([this] {
        // The ticket is read at click time, since this one button serves every ad shown in turn.
        if (current_) network_->PresentationClicked(current_->ticket);
    });
    engine::GameObject* title = Child("Title", content->transform());
    Place(title, {0.5f, 0.62f}, {860, 200}, {0, 0}, {0.5f, 0.5f});
    title_ = Label(title, "", 120, {1, 1, 1, 1});
    engine::GameObject* tagline = Child("Tagline", content->transform());
    Place(tagline, {0.5f, 0.40f}, {860, 120}, {0, 0}, {0.5f, 0.5f});
    tagline_ = Label(tagline, "", 54, {1, 1, 1, 0.9f});
    engine::GameObject* install = Child("Install", content->transform());
    Place(install, {0.5f, 0.16f}, {520, 140}, {0, 0}, {0.5f, 0.5f});
    install->AddComponent<engine::UiImage>()->color = {1.0f, 0.85f, 0.2f, 1.0f};
    engine::GameObject* installText = Child("Text", install->transform());
    Rt(installText)->Stretch();
    Label(installText, "PLAY NOW", 64, {0.12f, 0.1f, 0.05f, 1.0f});

    engine::GameObject* adTag = Child("AdTag", panel->transform());
    Place(adTag, {0.0f, 1.0f}, {110, 64}, {40, -150}, {0.0f, 1.0f});
    adTag->AddComponent<engine::UiImage>()->color = {0.95f, 0.78f, 0.2f, 1.0f};
    engine::GameObject* adTagText = Child("Text", adTag->transform());
    Rt(adTagText)->Stretch();
    Label(adTagText, "Ad", 40, {0.1f, 0.1f, 0.1f, 1.0f});

    engine::GameObject* countdown = Child("Countdown", panel->transform());
    Place(countdown, {0.5f, 0.0f}, {900, 110}, {0, 230}, {0.5f, 0.5f});
    countdown_ = Label(countdown, "", 56, {1, 1, 1, 1});

    engine::GameObject* track = Child("Progress", panel->transform());
    Place(track, {0.5f, 0.0f}, {900, 24}, {0, 150}, {0.5f, 0.5f});
    track->AddComponent<engine::UiImage>()->color = {1, 1, 1, 0.2f};
    engine::GameObject* fill = Child("Fill", track->transform());
    Rt(fill)->Stretch();
    progress_ = fill->AddComponent<engine::UiImage>();
    // A filled image is cropped by fillAmount, so Refresh moves the bar without resizing its rect.
    progress_->type = engine::ImageType::Filled;
    progress_->fillMethod = engine::FillMethod::Horizontal;
    progress_->color = {1.0f, 0.85f, 0.2f, 1.0f};
    progress_->raycastTarget = false;
    // The track is kept, not the fill, so that Present can hide the whole bar for an interstitial.
    progressObject_ = track;

    engine::GameObject* close = Child("Close", panel->transform());
    Place(close, {1.0f, 1.0f}, {130, 130}, {-40, -130}, {1.0f, 1.0f});
    close->AddComponent<engine::UiImage>()->color = {0.9f, 0.9f, 0.92f, 1.0f};
    close_ = close->AddComponent<engine::Button>();
    close_->AddListener([this] { Close(); });
    engine::GameObject* closeText = Child("Text", close->transform());
    Rt(closeText)->Stretch();
    Label(closeText, "X", 72, {0.1f, 0.1f, 0.12f, 1.0f});
    closeObject_ = close;

    panel->SetActive(false);
    panel_ = panel;
}

std::optional<AdFormat> AdScreen::showingFormat() const {
    if (!current_) return std::nullopt;
    return current_->format;
}

// Null until the close button has appeared, so a caller cannot get hold of it during the delay.
engine::Button* AdScreen::closeButton() const { return current_ && closeShown_ ? close_.Get() : nullptr; }

bool AdScreen::IsBannerVisible() const { return banner_ && banner_->activeSelf(); }

// Zero also means that no rewarded video is showing, so it does not prove by itself that a reward
// was earned.
float AdScreen::secondsToReward() const {
    if (!current_ || current_->format != AdFormat::RewardedVideo) return 0.0f;
    return std::max(0.0f, current_->videoSeconds - elapsed_);
}

void AdScreen::Present(const AdPresentation& p) {
    current_ = p;
    elapsed_ = 0.0f;
    // No countdown yields -1, so the first Refresh always writes its text.
    shownSeconds_ = -1;
    closeShown_ = false;
    // The modulo keeps every index inside the table: creative 4 of 3 shows entry 1, GEM MERGE.
    const Creative& c = kCreatives[static_cast<size_t>(p.creative) % kCreatives.size()];
    contentImage_->color = c.colour;
    title_->SetText(c.title);
    tagline_->SetText(c.tagline);
    progressObject_->SetActive(p.format == AdFormat::RewardedVideo);
    countdown_->SetText("");
    closeObject_->SetActive(false);
    panel_->SetActive(true);
    // Refreshing now lets an ad with a delay of 0 show its close button at once instead of a frame
    // later.
    Refresh();
}

void AdScreen::Close() {
    if (!current_) return;
    // An interstitial always reports false. A 15 s video closed at 12 s reports false too, and at
    // 15 s or later true, whether the viewer or the timer closed it.
    const bool watched = current_->format == AdFormat::RewardedVideo && elapsed_ >= current_->videoSeconds;
    const AdTicket ticket = current_->ticket;
    // The show is cleared before the network hears of it, so a call back into Close returns at the
    // top and a ticket is reported once. The ticket is copied first because reset destroys it.
    current_.reset();
    panel_->SetActive(false);
    network_->PresentationClosed(ticket, watched);
}

// Needs current_ to be set; Present and Update call it only while an ad is up.
void AdScreen::Refresh() {
    const AdPresentation& p = *current_;
    if (!closeShown_ && elapsed_ >= p.closeButtonDelay) {
        closeShown_ = true;
        closeObject_->SetActive(true);
    }
    if (p.format == AdFormat::RewardedVideo) {
        const float left = std::max(0.0f, p.videoSeconds - elapsed_);
        // A video of no length counts as complete, which also avoids dividing by zero.
        progress_->fillAmount = p.videoSeconds > 0 ? std::min(1.0f, elapsed_ / p.videoSeconds) : 1.0f;
        // Rounding up shows 5 with 4.2 s left, and reaches 0 only when the full time has been
        // watched.
        const int seconds = static_cast<int>(std::ceil(left));
        // The text is formatted only when the whole second changes, not every frame.
        if (seconds != shownSeconds_) {
            shownSeconds_ = seconds;
            countdown_->SetText(seconds > 0 ? fmt::format("Reward in {} s", seconds) : "Reward earned - close the ad");
        }
    } else if (!closeShown_) {
        // The button is still hidden, so time remains and the number is at least 1.
        const int seconds = static_cast<int>(std::ceil(p.closeButtonDelay - elapsed_));
        if (seconds != shownSeconds_) {
            shownSeconds_ = seconds;
            countdown_->SetText(fmt::format("You can close this ad in {} s", seconds));
        }
    } else if (shownSeconds_ != 0) {
        // Here 0 marks the text as already cleared, so this branch acts once per show.
        shownSeconds_ = 0;
        countdown_->SetText("");
    }
}

void AdScreen::Update() {
    if (!network_) return;
    const bool bannerShown = network_->IsBannerShown();
    // Compared first so that SetActive is called only when the state changes.
    if (banner_->activeSelf() != bannerShown) banner_->SetActive(bannerShown);

    if (!current_) {
        if (auto p = network_->TakePresentation()) Present(*p);
        // Leaves before time is added, so a new ad starts at 0 and is not charged for the frame in
        // which it was taken.
        return;
    }
    // Unscaled time keeps the ad running while the game's time scale is 0; only the network's own
    // pause stops the count.
    if (!network_->IsPaused()) elapsed_ += engine::Time::unscaledDeltaTime();
    // A viewer who gives up closes the ad before the video ends.
    if (current_->closeItselfAfter >= 0.0f && elapsed_ >= current_->closeItselfAfter) {
        Close();
        // Close has emptied current_, which Refresh would dereference.
        return;
    }
    Refresh();
}

}  // namespace rookmarch::services

// No fields to load: Create sets the network and Build makes the parts.
ENGINE_REGISTER_COMPONENT(rookmarch::services::AdScreen, "rookmarch.services.AdScreen", engine::Behaviour) {}
