#pragma once

#include "engine/core/Component.h"
#include "engine/tween/TweenManager.h"

namespace engine {

class GameObject;

// Fades and gates a whole subtree. Alpha multiplies with groups above; either flag false anywhere
// above turns it off for everything below.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    float GetAlpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }

    // Product of the enabled groups on the object and above it.
    static float EffectiveAlpha(const GameObject* go);
    static bool IsInteractable(const GameObject* go);
    static bool BlocksRaycasts(const GameObject* go);
};

namespace Tweens {
// Tweens the group's alpha; the tween targets the group (Tweens::Kill(group)) and stops with it.
Tween Fade(CanvasGroup* group, float end, float duration);
}  // namespace Tweens

}  // namespace engine
