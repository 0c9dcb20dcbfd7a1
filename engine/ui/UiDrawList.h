#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Texture;

// A turn about z in screen pixels: where a point of an upright layout is drawn.
struct UiTurn {
    Vec2 x{1.0f, 0.0f};
    Vec2 y{0.0f, 1.0f};
    Vec2 offset{0.0f, 0.0f};

    Vec2 Apply(Vec2 p) const { return x * p.x + y * p.y + offset; }
    // This turn followed by a rotation of `radians` (counter-clockwise) about `pivot`.
    UiTurn ThenRotate(float radians, Vec2 pivot) const;
};

// One image quad in screen pixels (origin bottom-left). texture == nullptr draws plain white tinted by color.
struct UiQuad {
    Rect screenRect;
    Color color;                      // already multiplied by the canvas-group alpha
    const Texture* texture = nullptr;
    Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1 (v0 at the bottom edge of screenRect)
    int fillMethod = 0;               // 0 none (simple), 1 Horizontal, 2 Vertical, 3 Radial360
    float fillAmount = 1.0f;          // 0..1, used when fillMethod != 0
    int fillOrigin = 0;               // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top;
                                      // Radial360: 0 bottom, 1 right, 2 top, 3 left (clockwise sweep)
    bool clipped = false;             // drawn only inside clip (a RectMask above it)
    Rect clip;                        // screen pixels
    bool turned = false;              // the widget or a parent is rotated: its corners go through turn
    UiTurn turn;                      // (layout stays upright; the clip is applied before the turn)
};

// One block of text laid out inside screenRect. text stays valid until the list is next cleared.
struct UiTextRun {
    std::string_view text;
    Rect screenRect;
    float pixelSize = 40.0f;  // glyph height in screen pixels
    Color color;
    int alignment = 4;        // TextAnchor: 0 UpperLeft .. 8 LowerRight, row-major (row * 3 + column); 4 MiddleCenter
    bool bold = false;        // the bold face of the UI font
    float outline = 0.0f;     // pixels of a border around every glyph, 0 for none
    Color outlineColor;
    Vec2 shadowOffset{0.0f};  // pixels, y up; a copy drawn below the text when shadowColor.a > 0
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool clipped = false;
    Rect clip;
};

enum class UiCommandKind : std::uint8_t { Quad, Text };

// Draw order entry: kind plus index into quads or texts.
struct UiCommand {
    UiCommandKind kind = UiCommandKind::Quad;
    std::uint32_t index = 0;
};

// Per-frame list of UI draws in back-to-front order, in screen pixels.
//
// The UI system rebuilds the layout part (quads, texts, commands) once per frame after LateUpdate,
// before the renderer's Render hook (see UiSystem.h). The renderer draws `commands` in order, then
// `labels` on top, and keeps no pointer past the frame. Debug labels live until the next Gui pass.
class UiDrawList {
public:
    static constexpr std::size_t kMaxLabels = 1024;  // a runaway debug loop cannot eat memory

    static UiDrawList& Current();

    void Clear() {
        ClearLayout();
        ClearLabels();
    }
    void ClearLayout() {
        clipped_ = false;
        quads.clear();
        texts.clear();
        commands.clear();
        layoutText_.Reset();
    }
    void ClearLabels() {
        labels.clear();
        labelText_.Reset();
    }

    // Draws added from now on are clipped to `clip` (screen pixels); null ends the clipping.
    // The UI system sets it for the graphics under a RectMask.
    void SetClip(const Rect* clip) {
        clipped_ = clip != nullptr;
        if (clip) clip_ = *clip;
    }

    void AddQuad(const UiQuad& q) {
        commands.push_back({UiCommandKind::Quad, static_cast<std::uint32_t>(quads.size())});
        quads.push_back(q);
        if (clipped_) {
            quads.back().clipped = true;
            quads.back().clip = clip_;
        }
    }

    // The text must stay alive until the list is cleared; use AddTextCopy otherwise.
    void AddText(const UiTextRun& t) {
        commands.push_back({UiCommandKind::Text, static_cast<std::uint32_t>(texts.size())});
        texts.push_back(t);
        if (clipped_) {
            texts.back().clipped = true;
            texts.back().clip = clip_;
        }
    }

    // Copies text into the list's own storage, so later changes to the source do not matter.
    void AddTextCopy(UiTextRun t, std::string_view text) {
        t.text = layoutText_.Store(text);
        AddText(t);
    }

    // Immediate-mode debug label; screenPos is its upper-left corner in screen pixels (origin bottom-left),
    // size the glyph height in pixels. Drawn on top of the canvases, left-aligned.
    void Label(Vec2 screenPos, std::string_view text, float size = 32.0f, Color color = Color::White());

    bool Empty() const { return commands.empty() && labels.empty(); }

    std::vector<UiQuad> quads;
    std::vector<UiTextRun> texts;
    std::vector<UiCommand> commands;  // draw in this order
    std::vector<UiTextRun> labels;    // debug labels, drawn after commands

private:
    // Fixed chunks kept across frames: views handed out never move and steady frames allocate nothing.
    class TextArena {
    public:
        std::string_view Store(std::string_view text);
        void Reset() {
            chunkIndex_ = 0;
            chunkUsed_ = 0;
        }

    private:
        struct Chunk {
            std::unique_ptr<char[]> data;
            std::size_t size = 0;
        };
        std::vector<Chunk> chunks_;
        std::size_t chunkIndex_ = 0;
        std::size_t chunkUsed_ = 0;
    };

    TextArena layoutText_;
    TextArena labelText_;
    bool clipped_ = false;
    Rect clip_;
};

} // namespace engine
