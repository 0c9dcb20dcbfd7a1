#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

class Canvas;
class GameObject;
class Graphic;

// Lets the event system hit-test the graphics of the canvas it sits on. The topmost raycast
// target under the point wins: higher canvas sortingOrder first, then later in the hierarchy.
// A CanvasGroup with blocksRaycasts false hides its subtree from pointers.
class GraphicRaycaster : public Component {
public:
    // The topmost graphic of this raycaster's canvas under a screen position, or null.
    Graphic* Raycast(Vec2 screenPosition) const;

    // The topmost graphic over every canvas with an enabled raycaster, or null.
    static Graphic* RaycastAll(Vec2 screenPosition);
    static bool AnyEnabled();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
