/*
 * Adds scale tweens and a click sound to the engine button. Each pointer handler passes the event
 * to the base class first, then animates if the button may. ScaleTo drives the button's own scale,
 * while a hover image gets separate tweens on its own transform.
 */
#include "game/ui/UIButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "game/effects/EffectManager.h"

namespace rookmarch::util {

namespace {
constexpr float kPressTime = 0.1f;
constexpr float kHoverTime = 0.2f;
constexpr float kHoverOutTime = 0.05f;
const engine::Vec3 kPressed{0.95f, 0.95f, 1.0f};
const engine::Vec3 kHovered{1.02f, 1.02f, 1.0f};
}  // namespace

void UIButton::Awake() {
    Button::Awake();
    // Release and exit tween back to this scale, so it has to be read before any tween changes it.
    vec3Default = transform()->localScale();
    engine::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        engine::GameObject* child = t->GetChild(i)->gameObject();
        // The first match ends the search. If that child has no image, hover stays null and
        // entering scales the button itself instead.
        if (child->name() == "hover") {
            hover = child->GetComponent<engine::UiImage>();
            break;
        }
    }
}

void UIButton::OnEnable() { Button::OnEnable(); }

void UIButton::ScaleTo(const engine::Vec3& scale, float duration) {
    // One tween at a time on the button: a release cuts the press short instead of racing it.
    engine::Tweens::Kill(transform());
    engine::Tweens::Scale(transform(), scale, duration).SetUpdate(true);
}

void UIButton::OnPointerDown(const engine::PointerEventData& e) {
    Button::OnPointerDown(e);
    if (Animates()) ScaleTo(kPressed, kPressTime);
}

void UIButton::OnPointerUp(const engine::PointerEventData& e) {
    Button::OnPointerUp(e);
    if (Animates()) ScaleTo(vec3Default, kPressTime);
}

void UIButton::OnPointerEnter(const engine::PointerEventData& e) {
    Button::OnPointerEnter(e);
    if (!Animates()) return;
    if (engine::UiImage* h = hover.Get()) {
        h->gameObject()->SetActive(true);
        // Stops an exit tween still running, whose completion would switch the image off again
        // under the pointer.
        engine::Tweens::Kill(h->transform());
        engine::Tweens::Scale(h->transform(), engine::Vec3(1.0f), kHoverTime).SetEase(engine::Ease::OutBack).SetUpdate(true);
    } else {
        ScaleTo(kHovered, kPressTime);
    }
}

void UIButton::OnPointerExit(const engine::PointerEventData& e) {
    Button::OnPointerExit(e);
    if (!Animates()) return;
    ScaleTo(vec3Default, kPressTime);
    if (engine::UiImage* h = hover.Get()) {
        engine::Tweens::Kill(h->transform());
        engine::Ref<engine::UiImage> ref(h);
        // The image is switched off on completion, since doing it at once would hide the shrink.
        // The callback holds a Ref and checks it because the image may be gone by then.
        engine::Tweens::Scale(h->transform(), vec3Default, kHoverOutTime).SetUpdate(true).OnComplete([ref] {
            if (engine::UiImage* img = ref.Get()) img->gameObject()->SetActive(false);
        });
    }
}

// Every press answers with a click. The button's own actions run first (a listener may switch
// the sound off, or destroy the button), so nothing of the button is touched after them.
void UIButton::OnPointerClick(const engine::PointerEventData& e) {
    // Read before the actions run: a click that disables its own button still sounds, while one on
    // a button already disabled stays silent.
    const bool pressed = IsInteractable();
    Button::OnPointerClick(e);
    if (!pressed) return;
    if (managers::EffectManager* fx = managers::EffectManager::Instance.Get()) fx->SpawnClickSound();
}

void UIButton::OnSetButtonColor(bool isInteractable) {
    // The button's own image wins over its children's. With no image at all, just the interactable
    // state changes.
    engine::UiImage* image = gameObject()->GetComponent<engine::UiImage>();
    if (!image) image = gameObject()->GetComponentInChildren<engine::UiImage>();
    if (image) image->color.a = isInteractable ? 1.0f : 0.5f;
    SetInteractable(isInteractable);
}

}  // namespace rookmarch::util

ENGINE_REGISTER_COMPONENT(rookmarch::util::UIButton, "rookmarch.util.UIButton", engine::Button) {
    t.Field("isScale", &rookmarch::util::UIButton::isScale);
    // The binding carries the bool method's name but calls the int version, where any nonzero
    // value means interactable.
    t.Method("OnSetButtonColor", &rookmarch::util::UIButton::OnSetButtonColorInt);
}
