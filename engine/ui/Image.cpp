/*
 * Turns an image into textured quads for the draw list. Populate picks one of three paths: nine
 * slices for a Sliced image with a texture, the same slices clipped to the fill for a bordered
 * straight bar, and a single quad for the rest. Only the single quad carries fill settings and
 * honours preserveAspect; the sliced bar expresses its fill purely through clip rects.
 */
#include "engine/ui/Image.h"

#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiDrawList.h"

#include <algorithm>

namespace engine {

namespace {

// The smaller ratio wins so both sides fit. A 100x50 sprite in a 200x200 rect scales by min(2, 4)
// = 2 to 200x100 and moves up by 50 to sit centred.
Rect FitAspect(const Rect& r, Vec2 size) {
    // A size without area has no shape to keep and would divide by zero below.
    if (size.x <= 0.0f || size.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return r;
    const float scale = std::min(r.width / size.x, r.height / size.y);
    const float w = size.x * scale, h = size.y * scale;
    return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

}  // namespace

void UiImage::Populate(UiDrawList& list, const Rect& screenRect, float groupAlpha, Vec2 pixelScale) const {
    const Color color = DrawColor(groupAlpha);
    if (color.a <= 0.0f) return;
    const bool bordered = sprite && sprite->texture && (sprite->border.x > 0 || sprite->border.y > 0 ||
                                                        sprite->border.z > 0 || sprite->border.w > 0);
    // Without a sprite or texture there is nothing to slice, so a Sliced image falls through to
    // the plain quad.
    if (type == ImageType::Sliced && sprite && sprite->texture) {
        PopulateSliced(list, screenRect, color, pixelScale);
        return;
    }
    // A bar with rounded ends fills as a sliced image cut at the fill, so its ends never stretch.
    if (type == ImageType::Filled && bordered && fillMethod != FillMethod::Radial360) {
        const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
        if (fill <= 0.0f) return;
        // For a rect from 0 to 200 at fill 0.25, the cut spans 0 to 50, or 150 to 200 when filling
        // from the end.
        Rect cut = screenRect;
        const bool fromEnd = fillOrigin == 1;
        if (fillMethod == FillMethod::Horizontal) {
            cut.width *= fill;
            if (fromEnd) cut.x = screenRect.xMax() - cut.width;
        } else {
            cut.height *= fill;
            if (fromEnd) cut.y = screenRect.yMax() - cut.height;
        }
        // Marks where this image's quads begin, so the loop leaves those of earlier graphics
        // alone.
        const size_t first = list.quads.size();
        PopulateSliced(list, screenRect, color, pixelScale);
        for (size_t i = first; i < list.quads.size(); ++i) {
            UiQuad& q = list.quads[i];
            if (q.clipped) {
                // A clip already on the quad is intersected, not replaced. If the two do not meet,
                // as with 0 to 100 and 150 to 200, the width would be -50 and is held at 0.
                const float x0 = std::max(q.clip.x, cut.x), y0 = std::max(q.clip.y, cut.y);
                const float x1 = std::min(q.clip.xMax(), cut.xMax()), y1 = std::min(q.clip.yMax(), cut.yMax());
                q.clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            } else {
                q.clipped = true;
                q.clip = cut;
            }
        }
        return;
    }
    UiQuad q;
    q.screenRect = preserveAspect && sprite ? FitAspect(screenRect, sprite->size()) : screenRect;
    q.color = color;
    if (sprite) {
        q.texture = sprite->texture.get();
        q.uv = sprite->uv();
    }
    if (type == ImageType::Filled) {
        // Shifted by one, so Horizontal is 1 and Radial360 is 3, keeping 0 out of the values a
        // filled quad uses.
        q.fillMethod = static_cast<int>(fillMethod) + 1;
        q.fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
        const int origins = fillMethod == FillMethod::Radial360 ? 4 : 2;
        // An origin of 3 stays 3 for a radial fill but becomes 1 for a straight one.
        q.fillOrigin = std::clamp(fillOrigin, 0, origins - 1);
        if (q.fillAmount <= 0.0f) return;  // nothing of it shows
    }
    list.AddQuad(q);
}

// Needs a sprite with a texture, which both callers check. The border's x, y, z and w are left,
// bottom, right and top.
void UiImage::PopulateSliced(UiDrawList& list, const Rect& r, const Color& color, Vec2 pixelScale) const {
    const Sprite& s = *sprite;
    const float tw = static_cast<float>(s.texture->Width()), th = static_cast<float>(s.texture->Height());
    // Borders on screen: texture pixels -> canvas units -> screen pixels.
    float left = s.border.x / s.pixelsPerUnit * pixelScale.x, right = s.border.z / s.pixelsPerUnit * pixelScale.x;
    // A border of 16 texture pixels at 2 per unit is 8 units, and at a scale of 3 that is 24
    // screen pixels.
    float bottom = s.border.y / s.pixelsPerUnit * pixelScale.y, top = s.border.w / s.pixelsPerUnit * pixelScale.y;
    // A rect smaller than its borders shrinks them evenly instead of overlapping the corners.
    if (left + right > r.width && left + right > 0.0f) {
        // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and the
        // middle column vanishes.
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0.0f) {
        const float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.xMax() - right, r.xMax()};
    const float ys[4] = {r.y, r.y + bottom, r.yMax() - top, r.yMax()};
    // Texture cuts use the unshrunk borders, so a squeezed corner still shows its whole picture.
    const float us[4] = {s.rect.x / tw, (s.rect.x + s.border.x) / tw, (s.rect.xMax() - s.border.z) / tw, s.rect.xMax() / tw};
    const float vs[4] = {s.rect.y / th, (s.rect.y + s.border.y) / th, (s.rect.yMax() - s.border.w) / th, s.rect.yMax() / th};
    UiQuad q;
    q.color = color;
    q.texture = s.texture.get();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter) continue;
            const float w = xs[col + 1] - xs[col], h = ys[row + 1] - ys[row];
            // Zero borders and fully squeezed middles give cells without area; a borderless sprite
            // ends up as just the centre cell.
            if (w <= 0.0f || h <= 0.0f) continue;
            q.screenRect = {xs[col], ys[row], w, h};
            // uv holds the two corners, unlike screenRect, which holds a corner and a size.
            q.uv = {us[col], vs[row], us[col + 1], vs[row + 1]};
            list.AddQuad(q);
        }
    }
}

// The numbers are written by hand and must match the enumerator order in the header.
ENGINE_REGISTER_ENUM(engine::ImageType, {{"Simple", 0}, {"Filled", 1}, {"Sliced", 2}});
ENGINE_REGISTER_ENUM(engine::FillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});

ENGINE_REGISTER_COMPONENT(engine::UiImage, "engine.Image", engine::Graphic) {
    t.Field("sprite", &UiImage::sprite);
    t.Field("imageType", &UiImage::type);  // "type" names the component in scene files
    t.Field("fillMethod", &UiImage::fillMethod);
    t.Field("fillOrigin", &UiImage::fillOrigin);
    t.Field("fillAmount", &UiImage::fillAmount);
    t.Field("fillCenter", &UiImage::fillCenter);
    t.Field("preserveAspect", &UiImage::preserveAspect);
    t.Method("SetFillAmount", &UiImage::SetFillAmount);
}

}  // namespace engine
