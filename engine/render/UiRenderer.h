#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiDrawList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Texture;
class UiFont;
struct UiFontBucket;

// A UI vertex in screen pixels (origin bottom-left); uv in GL texture space (t = 0 the image's top row).
struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Vec4 color; // straight alpha
};

// Consecutive triangles that share one texture (null = plain white).
struct UiBatch {
    const Texture* texture = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// Turns a UiDrawList into triangles and texture batches for a backend. Quad fills are cut by geometry
// (horizontal, vertical, radial 360) and clipped to their RectMask the same way, so the shader stays a
// plain colour x texture. Text wraps between words at its rect's width (a word longer than the rect
// runs over); debug labels never wrap; shadows and outlines are extra copies of the glyphs drawn
// first. Buffers keep their capacity, so steady frames allocate nothing.
class UiRenderer {
public:
    // Rebuilds the geometry for `list`; text uses `font` (skipped when null or not Ok), bold text
    // `bold` (or `font` when null).
    void Build(const UiDrawList& list, UiFont* font, UiFont* bold = nullptr);

    const std::vector<UiVertex>& Vertices() const { return m_vertices; }
    const std::vector<UiBatch>& Batches() const { return m_batches; }
    // Image quads drawn (empty fills are not counted) and glyphs with ink.
    uint32_t QuadCount() const { return m_quads; }
    uint32_t GlyphCount() const { return m_glyphs; }

private:
    void AddQuad(const UiQuad& q);
    void AddQuadShape(const UiQuad& q);
    void AddText(const UiTextRun& run, UiFont* font, bool wrap);
    // The laid-out lines' glyphs once, moved by `offset`, in `color`.
    void EmitGlyphs(const UiTextRun& run, const UiFontBucket& bucket, float scale, float firstBaseline, Vec2 offset,
                    const Vec4& color, bool count);
    // Splits text at line breaks and, when maxWidth > 0, between words that would pass it.
    void BreakLines(std::string_view text, const UiFontBucket& bucket, float scale, float maxWidth);
    void Use(const Texture* texture);
    // Axis-aligned rectangle; uv given as (s0, t0) at the bottom-left corner and (s1, t1) at the top-right.
    void Rect(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1, const Vec4& color);
    // Rect cut to `clip` with its uv alongside; nothing when they do not overlap.
    void ClippedRect(const engine::Rect& clip, float x0, float y0, float x1, float y1, float s0, float t0, float s1,
                     float t1, const Vec4& color);
    void Vertex(Vec2 p, Vec2 uv, const Vec4& color) { m_vertices.push_back({m_turn ? m_turn->Apply(p) : p, uv, color}); }

    std::vector<UiVertex> m_vertices;
    std::vector<UiBatch> m_batches;
    struct Line {
        size_t begin = 0;
        size_t end = 0;
        float width = 0.0f;
    };
    std::vector<Line> m_lines; // scratch for the run being laid out
    float m_lineStep = 0.0f;   // baseline to baseline of the run being laid out
    const UiTurn* m_turn = nullptr;  // the quad being added is turned: its vertices go through this
    uint32_t m_quads = 0;
    uint32_t m_glyphs = 0;
};

} // namespace engine
