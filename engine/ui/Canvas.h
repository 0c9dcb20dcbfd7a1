#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

#include <vector>

namespace engine {

// The root of a UI tree. Lays out in reference units and scales to the screen, blending between
// fitting the width (match 0) and the height (match 1) in log space, so a screen twice as wide and
// half as tall keeps scale 1 at match 0.5.
class Canvas : public Component {
public:
    Vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;  // higher draws on top and takes pointers first

    // Screen pixels per reference unit for the current Screen size.
    float scaleFactor() const;
    // The canvas in its own units: origin 0, the screen's size divided by scaleFactor.
    Rect canvasRect() const;
    // A canvas nested under another one is part of that one's tree; only root canvases draw.
    bool isRootCanvas() const;

    // Enabled canvases in the order they were enabled.
    static const std::vector<Canvas*>& All();

    static float ScaleFactorFor(Vec2 screen, Vec2 reference, float match);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
