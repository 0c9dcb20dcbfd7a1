#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class GameObject;
class UiImage;
}  // namespace engine

namespace rookmarch::ui {

class PrivacyPage;

// The settings popup: switches for sound and vibration, stored in the prefs at once, and the
// privacy page. Shown by activating its object; it animates itself in and, on Close, out.
class PopupSetting : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> popup;           // the panel that scales in and out
    engine::Ref<engine::CanvasGroup> canvasGroup;    // fades the whole popup
    engine::Ref<engine::UiImage> soundToggle;        // the sound switch's "on" mark
    engine::Ref<engine::UiImage> vibrationToggle;    // the vibration switch's "on" mark
    engine::Ref<PrivacyPage> privacyPage;            // what the game keeps, opened by PrivacyPolicy

    void OnEnable() override;
    void OnDisable() override;

    void Close();
    void TurnSound();
    void TurnVibration();
    // Opens the privacy page over the popup.
    void PrivacyPolicy();

private:
    void ShowToggles();
    bool closing_ = false;
};

}  // namespace rookmarch::ui
