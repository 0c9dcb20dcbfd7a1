/*
 * Turns a UiDrawList into triangles in m_vertices, with m_batches splitting them into runs that
 * share a texture. Build walks the commands in order, so later items follow earlier ones in the
 * vertex list, and sends quads to AddQuad and text to AddText. Both choose a texture with Use
 * before adding vertices, because Rect and the radial fill add their counts to the last batch. For
 * text, BreakLines first leaves the lines in m_lines, which EmitGlyphs then reads once per shadow,
 * outline or fill pass.
 */
#include "engine/render/UiRenderer.h"

#include "engine/render/UiFont.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Keeps the filled share of one axis, from its low end or (fromEnd) its high end, with the uv alongside.
void CutFill(float& lo, float& hi, float& uvLo, float& uvHi, float fill, bool fromEnd) {
    // Both sizes are taken before an end moves. For 0..100 and fill 0.25 the result is 0..25, or
    // 75..100 from the end; cutting the uv by the same share crops the image instead of squeezing
    // it.
    const float size = hi - lo, uvSize = uvHi - uvLo;
    if (fromEnd) {
        lo = hi - size * fill;
        uvLo = uvHi - uvSize * fill;
    } else {
        hi = lo + size * fill;
        uvHi = uvLo + uvSize * fill;
    }
}

constexpr float kPi = 3.14159265358979f;

// A point on the edge of the unit square [-1, 1]^2 in the direction of `angle` (radians);
// radial fills sweep the rectangle as if it were square, like mobile UI toolkits do.
Vec2 SquareEdge(float angle) {
    // Dividing by the larger component pushes the circle point out to the square: 45 degrees gives
    // (1, 1), 30 degrees about (1, 0.58). That component is at least 0.707, so the division is
    // always defined.
    const Vec2 d{std::cos(angle), std::sin(angle)};
    const float m = std::max(std::abs(d.x), std::abs(d.y));
    return d / m;
}

} // namespace

// Rebuilds everything from scratch on each call. Commands with an index outside their list are
// skipped. Labels come last, so they land on top in list order, and they use the regular font
// without wrapping.
void UiRenderer::Build(const UiDrawList& list, UiFont* font, UiFont* bold) {
    if (bold == nullptr || !bold->Ok()) {
        bold = font;
    }
    m_vertices.clear();
    m_batches.clear();
    m_quads = 0;
    m_glyphs = 0;
    for (const UiCommand& c : list.commands) {
        if (c.kind == UiCommandKind::Quad) {
            if (c.index < list.quads.size()) {
                AddQuad(list.quads[c.index]);
            }
        } else if (c.index < list.texts.size()) {
            const UiTextRun& run = list.texts[c.index];
            AddText(run, run.bold ? bold : font, true);
        }
    }
    for (const UiTextRun& label : list.labels) {
        AddText(label, font, false);
    }
}

// Makes `texture` the current one. Items in a row with the same texture share a batch, so a new
// batch starts only when the texture changes after something was drawn. An empty batch can be
// reused as it is because its start still equals the end of m_vertices.
void UiRenderer::Use(const Texture* texture) {
    const uint32_t at = static_cast<uint32_t>(m_vertices.size());
    if (!m_batches.empty() && m_batches.back().texture == texture) {
        return;
    }
    if (!m_batches.empty() && m_batches.back().vertexCount == 0) {
        m_batches.back().texture = texture; // nothing drawn with the previous one
        return;
    }
    m_batches.push_back({texture, at, 0});
}

// Appends to the current batch, so Use must have been called before. m_turn, when set, moves the
// corners only; the texture coordinates stay as given.
void UiRenderer::Rect(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1, const Vec4& color) {
    // Two triangles written in place: a screen of labels is thousands of these a frame.
    const Vec2 corners[6] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    const Vec2 uvs[6] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t0}, {s1, t1}, {s0, t1}};
    const size_t at = m_vertices.size();
    m_vertices.resize(at + 6);
    UiVertex* out = m_vertices.data() + at;
    if (m_turn != nullptr) {
        for (int i = 0; i < 6; ++i) out[i] = {m_turn->Apply(corners[i]), uvs[i], color};
    } else {
        for (int i = 0; i < 6; ++i) out[i] = {corners[i], uvs[i], color};
    }
    m_batches.back().vertexCount += 6;
}

void UiRenderer::ClippedRect(const engine::Rect& clip, float x0, float y0, float x1, float y1, float s0, float t0,
                             float s1, float t1, const Vec4& color) {
    const float cx0 = std::max(x0, clip.x), cx1 = std::min(x1, clip.xMax());
    const float cy0 = std::max(y0, clip.y), cy1 = std::min(y1, clip.yMax());
    // Besides skipping hidden rectangles, this protects the divisions below: cx0 < cx1 can hold
    // only if x0 < x1, and the same goes for y.
    if (cx0 >= cx1 || cy0 >= cy1) {
        return;
    }
    const float w = x1 - x0, h = y1 - y0;
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    // Texture coordinates are cut in proportion to the edges: for x 0..100 and s 0..1, a clip
    // starting at 25 gives ns0 = 0.25. This works for flipped ranges too, where s0 > s1 or t0 >
    // t1.
    const float ns0 = lerp(s0, s1, (cx0 - x0) / w), ns1 = lerp(s0, s1, (cx1 - x0) / w);
    const float nt0 = lerp(t0, t1, (cy0 - y0) / h), nt1 = lerp(t0, t1, (cy1 - y0) / h);
    Rect(cx0, cy0, cx1, cy1, ns0, nt0, ns1, nt1, color);
}

void UiRenderer::AddQuad(const UiQuad& q) {
    // m_turn points into q and must not outlive this call. Resetting it here covers all the early
    // returns of AddQuadShape, and keeps the turn from leaking into the text or quads that follow.
    m_turn = q.turned ? &q.turn : nullptr;
    AddQuadShape(q);
    m_turn = nullptr;
}

void UiRenderer::AddQuadShape(const UiQuad& q) {
    const engine::Rect& r = q.screenRect;
    if (r.width <= 0.0f || r.height <= 0.0f || q.color.a <= 0.0f) {
        return;
    }
    if (q.clipped && (q.clip.width <= 0.0f || q.clip.height <= 0.0f || q.clip.x >= r.xMax() || q.clip.xMax() <= r.x ||
                      q.clip.y >= r.yMax() || q.clip.yMax() <= r.y)) {
        return; // masked out entirely
    }
    // Method 0 ignores fillAmount. The empty cases are left before Use, so an invisible quad
    // neither splits a batch nor counts in m_quads.
    const float fill = q.fillMethod == 0 ? 1.0f : std::clamp(q.fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) {
        return;
    }
    Use(q.texture);
    ++m_quads;
    const Vec4 color = q.color.ToVec4();
    // The quad's uv has v growing upwards (v0 at the bottom edge); images are stored top row first.
    float x0 = r.x, y0 = r.y, x1 = r.xMax(), y1 = r.yMax();
    float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.z, v1 = q.uv.w;
    switch (q.fillMethod) {
    case 1: // horizontal
        CutFill(x0, x1, u0, u1, fill, q.fillOrigin == 1);
        break;
    case 2: // vertical
        CutFill(y0, y1, v0, v1, fill, q.fillOrigin == 1);
        break;
    case 3: { // radial 360, clockwise from the origin side
        // A full circle is the whole rectangle, so it takes the plain path below.
        if (fill >= 1.0f) {
            break;
        }
        // Start angles for origins 0 to 3: bottom, right, top, left, with y up. The sweep runs
        // towards smaller angles, which is clockwise: origin 2 with fill 0.25 goes from 90 down to
        // 0 degrees, the top right quarter.
        static constexpr float kStart[] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
        const float start = kStart[std::clamp(q.fillOrigin, 0, 3)];
        const float end = start - fill * 2.0f * kPi;
        const Vec2 center = r.center();
        const Vec2 half{r.width * 0.5f, r.height * 0.5f};
        const Vec2 uvCenter{(u0 + u1) * 0.5f, (v0 + v1) * 0.5f};
        const Vec2 uvHalf{(u1 - u0) * 0.5f, (v1 - v0) * 0.5f};
        // Maps a point of the [-1, 1] square to both the rectangle and its uv, so the image stays
        // in place while the fill changes.
        auto emit = [&](Vec2 e) {
            const Vec2 uv = uvCenter + e * uvHalf;
            Vertex(center + e * half, {uv.x, 1.0f - uv.y}, color);
        };
        // Corners of the square lie at 45 + 90k degrees; walk from start down to end through them.
        float corner = std::floor((start - 0.25f * kPi) / (0.5f * kPi)) * (0.5f * kPi) + 0.25f * kPi;
        // The first corner must lie strictly past the start, or the first triangle would have no
        // area.
        if (corner >= start) {
            corner -= 0.5f * kPi;
        }
        Vec2 prev = SquareEdge(start);
        float a = corner;
        // Emits a fan of triangles around the centre, one per stretch between corners. For the
        // quarter from 90 to 0 degrees, corner = 45 gives the first triangle; the next corner,
        // -45, is past the end, so the second one stops at 0.
        for (;;) {
            const bool last = a <= end;
            const Vec2 next = SquareEdge(last ? end : a);
            emit({0.0f, 0.0f});
            emit(prev);
            emit(next);
            m_batches.back().vertexCount += 3;
            if (last) {
                break;
            }
            prev = next;
            a -= 0.5f * kPi;
        }
        return;
    }
    default:
        break;
    }
    // In both calls 1 - v turns the upward v into the top-row-first order of the image.
    if (q.clipped) {
        ClippedRect(q.clip, x0, y0, x1, y1, u0, 1.0f - v0, u1, 1.0f - v1, color);
        return;
    }
    Rect(x0, y0, x1, y1, u0, 1.0f - v0, u1, 1.0f - v1, color);
}

// Fills m_lines with byte ranges of `text` and their scaled widths. A maxWidth of 0 breaks at
// newlines only. A word is never split: without an earlier space on its line it runs over the
// limit.
void UiRenderer::BreakLines(std::string_view text, const UiFontBucket& bucket, float scale, float maxWidth) {
    m_lines.clear();
    size_t begin = 0;
    float width = 0.0f;
    size_t space = std::string_view::npos; // last space on the current line: where it may break
    float widthBeforeSpace = 0.0f;
    float widthAfterSpace = 0.0f;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') {
            m_lines.push_back({begin, at, width});
            begin = i;
            width = 0.0f;
            space = std::string_view::npos;
            continue;
        }
        // Carriage returns take no width here and EmitGlyphs skips them too; both must agree or
        // aligned text would shift.
        if (cp == '\r') {
            continue;
        }
        const float advance = bucket.Get(cp).advance * scale;
        if (cp == ' ') {
            space = at;
            widthBeforeSpace = width;
            width += advance;
            widthAfterSpace = width;
            continue;
        }
        // The half pixel absorbs rounding in the summed advances. Say the limit is 100, the width
        // is 60 before the space, 65 after it and 95 now: an advance of 10 ends the line at 60,
        // and the new one starts with 95 - 65 = 30, the part of the word already measured.
        if (maxWidth > 0.0f && width + advance > maxWidth + 0.5f && space != std::string_view::npos) {
            m_lines.push_back({begin, space, widthBeforeSpace});
            begin = space + 1;
            width -= widthAfterSpace;
            space = std::string_view::npos;
        }
        width += advance;
    }
    // The last line is added even when empty, so m_lines has at least one entry and AddText can
    // subtract 1 from its size.
    m_lines.push_back({begin, text.size(), width});
}

void UiRenderer::AddText(const UiTextRun& run, UiFont* font, bool wrap) {
    if (font == nullptr || run.text.empty() || run.pixelSize <= 0.0f || run.color.a <= 0.0f) {
        return;
    }
    const UiFontBucket* bucket = font->Bucket(run.pixelSize);
    if (bucket == nullptr || bucket->texture == nullptr) {
        return;
    }
    // Shrinks or enlarges the baked size to the wanted one: 14 from a 16 pixel bucket gives 0.875.
    const float scale = run.pixelSize / static_cast<float>(bucket->pixelSize);
    const float lineHeight = bucket->lineHeight * scale;
    const float ascent = bucket->ascent * scale;
    const float descent = bucket->descent * scale;
    const engine::Rect& r = run.screenRect;
    BreakLines(run.text, *bucket, scale, wrap ? r.width : 0.0f);
    // Whole-pixel steps, together with the rounded first baseline, keep every unshifted line on a
    // pixel row.
    m_lineStep = std::round(lineHeight);

    // Block height: full line steps between baselines, then one line's ink extent.
    const float blockHeight = static_cast<float>(m_lines.size() - 1) * lineHeight + (ascent - descent);
    // The alignment counts row by row: 5 gives row 1 and, in EmitGlyphs, column 2, so middle
    // right.
    const int row = std::clamp(run.alignment, 0, 8) / 3; // 0 upper, 1 middle, 2 lower
    float top = r.yMax();
    if (row == 1) {
        // Centres the block: a height of 100 and a block of 40 put the top at 70, leaving 30 on
        // both sides.
        top = r.y + (r.height + blockHeight) * 0.5f;
    } else if (row == 2) {
        top = r.y + blockHeight;
    }
    const float baseline = std::round(top - ascent);

    Use(bucket->texture.get());
    // Shadow, outline and text go in from back to front, so the text covers its copies. They share
    // one texture and so one batch, and only the last pass counts glyphs.
    if (run.shadowColor.a > 0.0f) {
        EmitGlyphs(run, *bucket, scale, baseline, run.shadowOffset, run.shadowColor.ToVec4(), false);
    }
    if (run.outline > 0.0f && run.outlineColor.a > 0.0f) {
        // Eight copies around the glyph read as a solid border at the sizes UI text uses.
        static constexpr float kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                              {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
        const Vec4 oc = run.outlineColor.ToVec4();
        for (const auto& d : kDirs) {
            EmitGlyphs(run, *bucket, scale, baseline, Vec2(d[0], d[1]) * run.outline, oc, false);
        }
    }
    EmitGlyphs(run, *bucket, scale, baseline, Vec2(0.0f), run.color.ToVec4(), true);
}

void UiRenderer::EmitGlyphs(const UiTextRun& run, const UiFontBucket& bucket, float scale, float firstBaseline,
                            Vec2 offset, const Vec4& color, bool count) {
    const std::string_view text = run.text;
    const engine::Rect& r = run.screenRect;
    const int column = std::clamp(run.alignment, 0, 8) % 3; // 0 left, 1 centre, 2 right
    float baseline = firstBaseline + offset.y;
    for (const Line& line : m_lines) {
        float pen = r.x;
        if (column == 1) {
            pen = r.x + (r.width - line.width) * 0.5f;
        } else if (column == 2) {
            pen = r.xMax() - line.width;
        }
        // The offset is added after rounding, so a shadow or outline copy keeps its exact distance
        // from the text.
        pen = std::round(pen) + offset.x;
        for (size_t i = line.begin; i < line.end;) {
            const uint32_t cp = NextCodepoint(text, i);
            if (cp == '\r') {
                continue;
            }
            const UiGlyph& g = bucket.Get(cp);
            if (g.visible) {
                // The pen is not rounded between glyphs, so a line comes out as wide as BreakLines
                // measured it. The swapped t1 and t0 below match the atlas, where t grows
                // downwards while y grows upwards.
                const float x0 = pen + g.x0 * scale, y0 = baseline + g.y0 * scale;
                const float x1 = pen + g.x1 * scale, y1 = baseline + g.y1 * scale;
                if (run.clipped) {
                    ClippedRect(run.clip, x0, y0, x1, y1, g.s0, g.t1, g.s1, g.t0, color);
                } else {
                    Rect(x0, y0, x1, y1, g.s0, g.t1, g.s1, g.t0, color);
                }
                if (count) {
                    ++m_glyphs;
                }
            }
            // Blanks draw nothing but still move the pen.
            pen += g.advance * scale;
        }
        baseline -= m_lineStep;
    }
}

} // namespace engine
