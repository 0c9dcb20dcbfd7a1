#include "engine/ui/Image.h"

#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDrawList.h"

#include <algorithm>

namespace engine {

void UiImage::Populate(UiDrawList& list, const Rect& screenRect, float groupAlpha, Vec2 /*pixelScale*/) const {
    UiQuad q;
    q.screenRect = screenRect;
    q.color = DrawColor(groupAlpha);
    q.texture = sprite.get();
    if (type == ImageType::Filled) {
        q.fillMethod = static_cast<int>(fillMethod) + 1;
        q.fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
        const int origins = fillMethod == FillMethod::Radial360 ? 4 : 2;
        q.fillOrigin = std::clamp(fillOrigin, 0, origins - 1);
        if (q.fillAmount <= 0.0f) return;  // nothing of it shows
    }
    if (q.color.a <= 0.0f) return;
    list.AddQuad(q);
}

ENGINE_REGISTER_ENUM(engine::ImageType, {{"Simple", 0}, {"Filled", 1}});
ENGINE_REGISTER_ENUM(engine::FillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});

ENGINE_REGISTER_COMPONENT(engine::UiImage, "engine.Image", engine::Graphic) {
    t.Field("sprite", &UiImage::sprite);
    t.Field("imageType", &UiImage::type);  // "type" names the component in scene files
    t.Field("fillMethod", &UiImage::fillMethod);
    t.Field("fillOrigin", &UiImage::fillOrigin);
    t.Field("fillAmount", &UiImage::fillAmount);
    t.Method("SetFillAmount", &UiImage::SetFillAmount);
}

}  // namespace engine
