#pragma once

#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

class Texture;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A sprite (or plain colour) stretched over its rect; the Filled type shows only fillAmount of it.
// Named UiImage in C++ because engine::Image is the renderer's pixel buffer; scenes call it "engine.Image".
class UiImage : public Graphic {
public:
    std::shared_ptr<Texture> sprite;  // null draws white, tinted by color
    ImageType type = ImageType::Simple;  // saved as "imageType"
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1.0f;  // 0..1, clamped when drawn

    void SetFillAmount(float v) { fillAmount = v; }

    void Populate(UiDrawList& list, const Rect& screenRect, float groupAlpha, Vec2 pixelScale) const override;
};

}  // namespace engine
