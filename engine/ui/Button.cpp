/*
 * Turns pointer events into a tint and a click. Enter, exit, down and up keep two counters;
 * state() derives the look from them and from interactability, and ApplyTint pushes the matching
 * colour to the target graphic. A click goes to Press, which runs the listeners and then the
 * bindings, and checks after them whether the button still exists.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <exception>

namespace engine {

bool Button::IsInteractable() const { return interactable && CanvasGroup::IsInteractable(gameObject()); }

void Button::SetInteractable(bool value) {
    // Tinted at once rather than at the next LateUpdate.
    interactable = value;
    ApplyTint();
}

Button::State Button::state() const {
    if (!IsInteractable()) return State::Disabled;
    // Pressed only while the pressing pointer is still over it: sliding off shows the click will not happen.
    if (pointersOver_ > 0) return pointersDown_ > 0 ? State::Pressed : State::Highlighted;
    return State::Normal;
}

void Button::ApplyTint() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    switch (state()) {
    case State::Normal: g->SetTint(normalColor); break;
    case State::Highlighted: g->SetTint(highlightedColor); break;
    case State::Pressed: g->SetTint(pressedColor); break;
    case State::Disabled: g->SetTint(disabledColor); break;
    }
}

void Button::Awake() {
    if (!targetGraphic) targetGraphic = Ref<Graphic>(gameObject()->GetComponent<Graphic>());
}

void Button::OnEnable() { ApplyTint(); }

void Button::OnDisable() {
    // Counts left over from before would show the button as hovered or pressed when it is enabled
    // again.
    pointersDown_ = 0;
    pointersOver_ = 0;
    if (Graphic* g = targetGraphic.Get()) g->SetTint(normalColor);
}

// Interactable can change from code or a CanvasGroup above; keep the tint honest.
void Button::LateUpdate() { ApplyTint(); }

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    ++pointersDown_;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
    // Not gated by interactability, so a press is released even if the button was disabled
    // meanwhile. The floor at 0 covers an up whose down was refused.
    pointersDown_ = std::max(0, pointersDown_ - 1);
    ApplyTint();
}

void Button::OnPointerEnter(const PointerEventData&) {
    // Hover is counted even while not interactable, so the highlight is right as soon as the
    // button becomes usable.
    ++pointersOver_;
    ApplyTint();
}

void Button::OnPointerExit(const PointerEventData&) {
    pointersOver_ = std::max(0, pointersOver_ - 1);
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    Press();
}

void Button::Press() {
    // Tracks whether a callback has destroyed the button, after which members must not be touched.
    Ref<Button> self(this);
    // A listener that destroys the button at once ends the click; a deferred destroy lets the
    // rest of the click run.
    const bool alive = listeners_.InvokeWith([&](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            Engine::Get().ReportException(self.Get(), "onClick", e);
        }
    });
    if (!alive || !self) return;
    // Iterates over a copy, since a binding may change onClick or destroy the button that owns it.
    const std::vector<MethodBinding> bindings = onClick;
    for (const MethodBinding& b : bindings) {
        try {
            b.Invoke();
        } catch (const std::exception& e) {
            Engine::Get().ReportException(this, "onClick", e);
        }
        if (!self) return;
    }
}

ENGINE_REGISTER_COMPONENT(engine::Button, "engine.Button", engine::Behaviour) {
    t.Field("interactable", &Button::interactable);
    t.Field("targetGraphic", &Button::targetGraphic);
    t.Field("normalColor", &Button::normalColor);
    t.Field("highlightedColor", &Button::highlightedColor);
    t.Field("pressedColor", &Button::pressedColor);
    t.Field("disabledColor", &Button::disabledColor);
    t.Field("onClick", &Button::onClick);
}

}  // namespace engine
