#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace engine { class UiImage; }

namespace rookmarch::util {

// The game's button: the engine button (click actions, interactable state, tints) that also gives
// a finger something to feel. It shrinks while pressed and grows, or lifts its "hover" child image,
// under a hovering pointer. Its tweens run on unscaled time, so they play in a paused game too.
class UIButton : public engine::Button {
public:
    bool isScale = true;                 // false: the button never animates
    engine::Ref<engine::UiImage> hover;  // the direct child named "hover", found when it wakes
    engine::Vec3 vec3Default{1.0f};      // local scale when it woke

    // Alpha 1 (or 0.5 when not interactable) on the first image of the button and its children,
    // then the interactable state. Bindings pass 1 or 0.
    void OnSetButtonColor(bool isInteractable);
    void OnSetButtonColorInt(int isInteractable) { OnSetButtonColor(isInteractable != 0); }  // for bindings

    void Awake() override;
    void OnEnable() override;
    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;
    void OnPointerEnter(const engine::PointerEventData& eventData) override;
    void OnPointerExit(const engine::PointerEventData& eventData) override;
    void OnPointerClick(const engine::PointerEventData& eventData) override;

private:
    bool Animates() const { return isScale && IsInteractable(); }
    void ScaleTo(const engine::Vec3& scale, float duration);
};

}  // namespace rookmarch::util
