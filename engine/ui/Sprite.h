#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

#include <memory>
#include <string>

namespace engine {

class Texture;

// What a UI image shows: a texture, the part of it to use (a sub-rect, so many pictures can share
// one texture) and the borders that a sliced image keeps unstretched.
//
// Sprite assets are JSON, either drawn from shapes (no image file needed):
//   { "size": [96, 96], "border": [40, 40, 40, 40],
//     "shapes": [ { "shape": "roundRect", "rect": [0, 0, 96, 96], "radius": 40, "color": "#ffffff" } ] }
// or cut from a texture asset:
//   { "texture": "textures/atlas.json", "rect": [0, 32, 32, 32] }
// A texture path (a PNG or a texture description) loads as a sprite of the whole texture.
// Shapes: "roundRect" (rect, radius), "ellipse" (rect), "circle" (center, radius), "polygon"
// (points), "star" (center, radius, inner, points), "line" (from, to, width); each with "color",
// optional "colorBottom" (vertical gradient), "outline" and "outlineColor", and "erase": true to cut
// a hole. Pixels, origin at the bottom-left corner, y up.
class Sprite {
public:
    std::shared_ptr<Texture> texture;
    Rect rect;                    // texture pixels, origin bottom-left
    Vec4 border{0.0f};            // left, bottom, right, top, texture pixels
    float pixelsPerUnit = 1.0f;   // texture pixels per canvas unit, for the sliced borders

    // u0, v0, u1, v1 of the rect, v up from the texture's bottom row (what UiQuad::uv holds).
    Vec4 uv() const;
    // Texture pixels of the rect; the image's aspect for preserveAspect.
    Vec2 size() const { return {rect.width, rect.height}; }

    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture);
};

// Reads a sprite asset (see above); errors name the file and the field.
std::shared_ptr<Sprite> LoadSpriteAsset(const std::string& path);

}  // namespace engine
