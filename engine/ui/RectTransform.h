#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;

// Where a rect sits on its canvas: canvas-space position of its bottom-left corner, the scale
// inherited from the transforms above it, and its own unscaled size. Canvas units, y up.
struct RectPlacement {
    Vec2 origin{0.0f};
    Vec2 scale{1.0f};
    Vec2 size{0.0f};

    Rect CanvasRect() const { return {origin.x, origin.y, size.x * scale.x, size.y * scale.y}; }
};

// A UI element's box, laid out inside its parent's box by anchors and pivot.
//
// Anchors are fractions of the parent rect; equal min and max pin a point, different ones stretch.
// sizeDelta is the size beyond the anchored span; anchoredPosition moves the pivot from the pivot's
// anchored point. The transform's local scale (x, y) scales the box about its pivot, and scales the
// children with it; rotation and z are ignored by the UI. The canvas root always spans the canvas.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // In reference units, relative to the parent rect's bottom-left corner, before scaling.
    Rect rect() const;
    // On the whole canvas: origin bottom-left, y up, reference units, scales applied.
    Rect CanvasRect() const;
    // In screen pixels, origin bottom-left.
    Rect ScreenRect() const;

    // The canvas this rect is drawn on (the nearest one above or on it), or null.
    Canvas* canvas() const;

    // Places this rect inside a parent placed at `parent`.
    RectPlacement PlaceIn(const RectPlacement& parent) const;
    // Walks up to the canvas; the draw pass uses PlaceIn top-down instead.
    RectPlacement Placement() const;

    // Convenience for code building screens: stretch over the whole parent with the given insets.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
};

}  // namespace engine
