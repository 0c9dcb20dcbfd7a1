#include "engine/ui/Text.h"

#include "engine/core/Reflect.h"
#include "engine/ui/UiDrawList.h"

#include <algorithm>

namespace engine {

namespace {
// Average advance of a glyph relative to its size, for the best-fit estimate.
constexpr float kAverageAdvance = 0.55f;
constexpr float kLineHeight = 1.2f;
}  // namespace

float Text::PixelSize(const Rect& screenRect, Vec2 pixelScale) const {
    float size = fontSize * pixelScale.y;
    if (!bestFit || text.empty() || size <= 0.0f) return size;
    int lines = 1, column = 0, widest = 0;
    for (char ch : text) {
        if (ch == '\n') {
            ++lines;
            column = 0;
            continue;
        }
        // Count code points, not bytes, so accented names are not shrunk twice.
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) widest = std::max(widest, ++column);
    }
    if (widest > 0 && screenRect.width > 0.0f)
        size = std::min(size, screenRect.width / (kAverageAdvance * static_cast<float>(widest)));
    if (screenRect.height > 0.0f) size = std::min(size, screenRect.height / (kLineHeight * static_cast<float>(lines)));
    return std::max(size, 1.0f);
}

void Text::Populate(UiDrawList& list, const Rect& screenRect, float groupAlpha, Vec2 pixelScale) const {
    if (text.empty()) return;
    UiTextRun run;
    run.screenRect = screenRect;
    run.pixelSize = PixelSize(screenRect, pixelScale);
    run.color = DrawColor(groupAlpha);
    run.alignment = static_cast<int>(alignment);
    if (run.color.a <= 0.0f || run.pixelSize <= 0.0f) return;
    run.bold = bold;
    // Effects fade with the text, and keep their size relative to it when best fit shrinks it.
    const float fit = fontSize * pixelScale.y > 0.0f ? run.pixelSize / (fontSize * pixelScale.y) : 1.0f;
    if (outlineWidth > 0.0f && outlineColor.a > 0.0f) {
        run.outline = outlineWidth * pixelScale.y * fit;
        run.outlineColor = outlineColor;
        run.outlineColor.a *= run.color.a;
    }
    if (shadowColor.a > 0.0f) {
        run.shadowOffset = Vec2(shadowOffset.x * pixelScale.x, shadowOffset.y * pixelScale.y) * fit;
        run.shadowColor = shadowColor;
        run.shadowColor.a *= run.color.a;
    }
    // Copied: the list may be drawn after game code has changed the string.
    list.AddTextCopy(run, text);
}

ENGINE_REGISTER_ENUM(engine::TextAnchor, {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
                                          {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                                          {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});

ENGINE_REGISTER_COMPONENT(engine::Text, "engine.Text", engine::Graphic) {
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("bestFit", &Text::bestFit);
    t.Field("bold", &Text::bold);
    t.Field("outlineWidth", &Text::outlineWidth);
    t.Field("outlineColor", &Text::outlineColor);
    t.Field("shadowOffset", &Text::shadowOffset);
    t.Field("shadowColor", &Text::shadowColor);
    t.Method("SetText", &Text::SetText);
}

}  // namespace engine
