#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Texture;

// One image quad in screen pixels (origin bottom-left). texture == nullptr draws plain white tinted by color.
struct UiQuad {
    Rect screenRect;
    Color color;
    const Texture* texture = nullptr;
    Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1
    int fillMethod = 0;               // 0 none (simple), 1 Horizontal, 2 Vertical, 3 Radial360
    float fillAmount = 1.0f;          // 0..1, used when fillMethod != 0
    int fillOrigin = 0;               // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top;
                                      // Radial360: 0 bottom, 1 right, 2 top, 3 left (clockwise sweep)
};

// One block of text laid out inside screenRect. text stays valid until the list is cleared next frame.
struct UiTextRun {
    std::string_view text;
    Rect screenRect;
    float pixelSize = 40.0f;  // glyph height in screen pixels
    Color color;
    int alignment = 4;        // TextAnchor: 0 UpperLeft .. 8 LowerRight, row-major; 4 MiddleCenter
};

enum class UiCommandKind : std::uint8_t { Quad, Text };

// Draw order entry: kind plus index into quads or texts.
struct UiCommand {
    UiCommandKind kind = UiCommandKind::Quad;
    std::uint32_t index = 0;
};

// Per-frame list of UI draws in back-to-front order. The UI system clears and fills it after LateUpdate
// (in its Animate-after-LateUpdate slot, see UiSystem.h); debug Labels may be added by any code before Render;
// the renderer reads it during Render and must not keep pointers past the frame.
class UiDrawList {
public:
    static UiDrawList& Current();

    void Clear() {
        quads.clear();
        texts.clear();
        commands.clear();
        labels.clear();
        chunkIndex_ = 0;
        chunkUsed_ = 0;
    }

    void AddQuad(const UiQuad& q) {
        commands.push_back({UiCommandKind::Quad, static_cast<std::uint32_t>(quads.size())});
        quads.push_back(q);
    }

    // The text must outlive the frame (e.g. a Text component's string); use AddTextCopy otherwise.
    void AddText(const UiTextRun& t) {
        commands.push_back({UiCommandKind::Text, static_cast<std::uint32_t>(texts.size())});
        texts.push_back(t);
    }

    // Copies text into the list's own storage so transient strings are safe until Clear().
    void AddTextCopy(UiTextRun t, std::string_view text) {
        t.text = Store(text);
        AddText(t);
    }

    // Immediate-mode debug label; screenPos is the label's upper-left corner in screen pixels (origin bottom-left).
    // Drawn on top of everything else this frame.
    void Label(Vec2 screenPos, std::string_view text, float size = 32.0f, Color color = Color::White()) {
        UiTextRun t;
        t.text = Store(text);
        t.screenRect = Rect{screenPos.x, screenPos.y - size, size * 0.6f * static_cast<float>(text.size()), size};
        t.pixelSize = size;
        t.color = color;
        t.alignment = 0;
        labels.push_back(t);
    }

    bool Empty() const { return commands.empty() && labels.empty(); }

    std::vector<UiQuad> quads;
    std::vector<UiTextRun> texts;
    std::vector<UiCommand> commands;  // draw in this order
    std::vector<UiTextRun> labels;    // debug labels, drawn after commands

private:
    std::string_view Store(std::string_view text);

    // Fixed chunks kept across frames, so views handed out earlier never move and steady frames allocate nothing.
    struct Chunk {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
    };
    std::vector<Chunk> chunks_;
    std::size_t chunkIndex_ = 0;
    std::size_t chunkUsed_ = 0;
};

} // namespace engine
