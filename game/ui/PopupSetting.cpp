/*
 * Animates the settings popup in and out and passes its switches on to DataManager. Enabling the
 * object plays the opening, and Close plays the reverse and disables the object when the shrink
 * ends, so the next enabling starts afresh. The closing_ flag covers the time between the press
 * and that end. The sound and vibration states are not kept here but read back from DataManager
 * after each change.
 */
#include "game/ui/PopupSetting.h"

#include "engine/core/GameObject.h"
#include "engine/core/Moments.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/data/DataManager.h"
#include "game/ui/PrivacyPage.h"

namespace rookmarch::ui {

namespace {
constexpr float kOpenTime = 0.35f;
constexpr float kCloseTime = 0.2f;
}  // namespace

void PopupSetting::OnEnable() {
    // Cleared on each opening, since Close leaves it set and would otherwise ignore the next
    // press.
    closing_ = false;
    engine::Transform* panel = popup->transform();
    // Tweens from an earlier showing are stopped before the start values are written, or they
    // would overwrite them.
    engine::Tweens::Kill(panel);
    engine::Tweens::Kill(canvasGroup.Get());
    panel->SetLocalScale(engine::Vec3(0.6f));
    canvasGroup->alpha = 0.0f;
    engine::Tweens::Fade(canvasGroup.Get(), 1.0f, kOpenTime);
    engine::Tweens::Scale(panel, engine::Vec3(1.0f), kOpenTime).SetEase(engine::Ease::OutBounce).OnComplete([] {
        engine::Moments::Mark("settings");
    });
    ShowToggles();
}

// Both references are tested because the children may already be destroyed when the popup is
// disabled during teardown.
void PopupSetting::OnDisable() {
    if (engine::GameObject* p = popup.Get()) engine::Tweens::Kill(p->transform());
    if (engine::CanvasGroup* g = canvasGroup.Get()) engine::Tweens::Kill(g);
}

void PopupSetting::ShowToggles() {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    if (!data) return;
    // The toggle object stands for the "on" state: it is active while the setting is on and hidden
    // while it is off.
    soundToggle->gameObject()->SetActive(data->IsOnSound());
    vibrationToggle->gameObject()->SetActive(data->IsOnVibration());
}

void PopupSetting::Close() {
    // A second press while it closes changes nothing.
    if (closing_) return;
    closing_ = true;
    // Starts the fade-out from full opacity, even when the popup is closed before its opening fade
    // has finished.
    canvasGroup->alpha = 1.0f;
    engine::Tweens::Kill(canvasGroup.Get());
    engine::Tweens::Fade(canvasGroup.Get(), 0.0f, kCloseTime);
    engine::Transform* panel = popup->transform();
    engine::Tweens::Kill(panel);
    // The object has to stay active while the panel shrinks, so it is disabled in the tween's
    // completion, through a Ref in case it is destroyed before then.
    engine::Ref<engine::GameObject> self(gameObject());
    engine::Tweens::Scale(panel, engine::Vec3(0.0f), kCloseTime).OnComplete([self] {
        if (engine::GameObject* go = self.Get()) go->SetActive(false);
    });
}

void PopupSetting::TurnSound() {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    if (!data) return;
    data->TurnSound();
    // Reads the new state back instead of flipping the toggle itself, so the picture cannot drift
    // from the stored setting.
    soundToggle->gameObject()->SetActive(data->IsOnSound());
}

void PopupSetting::TurnVibration() {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    if (!data) return;
    data->TurnVibration();
    vibrationToggle->gameObject()->SetActive(data->IsOnVibration());
}

// Lays the page over the popup, which itself stays open.
void PopupSetting::PrivacyPolicy() { privacyPage->gameObject()->SetActive(true); }

}  // namespace rookmarch::ui

ENGINE_REGISTER_COMPONENT(rookmarch::ui::PopupSetting, "rookmarch.ui.PopupSetting", engine::Behaviour) {
    using rookmarch::ui::PopupSetting;
    t.Field("popup", &PopupSetting::popup).Required();
    t.Field("canvasGroup", &PopupSetting::canvasGroup).Required();
    t.Field("soundToggle", &PopupSetting::soundToggle).Required();
    t.Field("vibrationToggle", &PopupSetting::vibrationToggle).Required();
    t.Field("privacyPage", &PopupSetting::privacyPage).Required();
    // These names are what the popup's buttons can be bound to in scene data, so they have to stay
    // in step with it.
    t.Method("Close", &PopupSetting::Close);
    t.Method("TurnSound", &PopupSetting::TurnSound);
    t.Method("TurnVibration", &PopupSetting::TurnVibration);
    t.Method("PrivacyPolicy", &PopupSetting::PrivacyPolicy);
}
