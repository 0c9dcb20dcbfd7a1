#pragma once

#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

// Row-major, so the value is row * 3 + column (what UiTextRun::alignment carries).
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A block of text laid out by the renderer inside the rect.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 40.0f;  // reference units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // Shrinks the size (never grows it) until the lines fit the rect, by an average glyph width.
    bool bestFit = false;
    bool bold = false;
    // A border around every glyph, in reference units (0: none), for text over busy pictures.
    float outlineWidth = 0.0f;
    Color outlineColor = Color::Black();
    // A copy drawn offset below the text (reference units, y up); shown when shadowColor.a > 0.
    Vec2 shadowOffset{0.0f, -4.0f};
    Color shadowColor = Color::Clear();

    void SetText(const std::string& value) { text = value; }

    // The glyph size in screen pixels for a rect of the given pixel size.
    float PixelSize(const Rect& screenRect, Vec2 pixelScale) const;

    void Populate(UiDrawList& list, const Rect& screenRect, float groupAlpha, Vec2 pixelScale) const override;
};

}  // namespace engine
