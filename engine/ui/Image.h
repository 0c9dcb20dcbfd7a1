#pragma once

#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

class Sprite;

enum class ImageType { Simple, Filled, Sliced };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A sprite (or plain colour) over its rect. Filled shows only fillAmount of it; Sliced keeps the
// sprite's borders at their size (pixelsPerUnit texture pixels per canvas unit) and stretches the
// middle, so one rounded panel serves every size. A Filled image whose sprite has borders is drawn
// sliced and cut at the fill (horizontal and vertical fills), so a rounded bar keeps its ends.
// Named UiImage in C++ because engine::Image is the renderer's pixel buffer; scenes call it "engine.Image".
class UiImage : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;  // null draws white, tinted by color
    ImageType type = ImageType::Simple;  // saved as "imageType"
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1.0f;  // 0..1, clamped when drawn
    bool fillCenter = true;   // Sliced: draw the middle part (false leaves a frame)
    bool preserveAspect = false;  // Simple and Filled: fit the sprite's shape inside the rect, centred

    void SetFillAmount(float v) { fillAmount = v; }

    void Populate(UiDrawList& list, const Rect& screenRect, float groupAlpha, Vec2 pixelScale) const override;

private:
    void PopulateSliced(UiDrawList& list, const Rect& screenRect, const Color& color, Vec2 pixelScale) const;
};

}  // namespace engine
