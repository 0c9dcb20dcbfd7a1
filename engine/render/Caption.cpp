/*
 * Paints one line of text into a new RGBA image on the CPU, working from a JSON description. The
 * description is checked first, and a field of the wrong kind or range throws std::runtime_error
 * naming it. Glyphs from the font atlas are then scaled into a buffer of per-pixel coverage, a
 * second buffer holds that coverage widened for the outline, and the last pass mixes background,
 * outline and ink by those two buffers.
 */
#include "engine/render/Caption.h"

#include "engine/render/UiFont.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {

// A missing key gives the fallback untouched. Three numbers leave alpha at 1, and each channel is
// clamped to 0..1 rather than refused.
glm::vec4 ColorOf(const nlohmann::json& d, const char* key, glm::vec4 fallback) {
    if (!d.contains(key)) return fallback;
    const nlohmann::json& v = d[key];
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
        throw std::runtime_error(std::string("field \"") + key + "\" must be [r, g, b] or [r, g, b, a]");
    glm::vec4 c(1.0f);
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) throw std::runtime_error(std::string("field \"") + key + "\" must hold numbers");
        c[static_cast<int>(i)] = std::clamp(v[i].get<float>(), 0.0f, 1.0f);
    }
    return c;
}

float NumberOf(const nlohmann::json& d, const char* key, float fallback, float min, float max) {
    if (!d.contains(key)) return fallback;
    if (!d[key].is_number()) throw std::runtime_error(std::string("field \"") + key + "\" must be a number");
    const float v = d[key].get<float>();
    // Both ends are allowed. Written as a negated test so that a NaN, which fails both
    // comparisons, is refused too.
    if (!(v >= min && v <= max))
        throw std::runtime_error(std::string("field \"") + key + "\" must be " + std::to_string(min) + ".." + std::to_string(max));
    return v;
}

// Coverage of the atlas at texture coordinates (s, t), bilinear.
float AtlasCoverage(const Image& atlas, float s, float t) {
    // Texel centres sit at half coordinates, hence the 0.5: in an atlas 256 wide, s = 0.5 gives x
    // = 127.5, an equal blend of texels 127 and 128.
    const float x = s * static_cast<float>(atlas.width) - 0.5f;
    const float y = t * static_cast<float>(atlas.height) - 0.5f;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const auto at = [&](int px, int py) {
        // The neighbours of an edge texel can lie outside the atlas, so they repeat the edge.
        px = std::clamp(px, 0, atlas.width - 1);
        py = std::clamp(py, 0, atlas.height - 1);
        return static_cast<float>(atlas.At(px, py)[3]) / 255.0f;
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

}  // namespace

Image DrawCaption(const nlohmann::json& d, int w, int h) {
    if (!d.contains("text") || !d["text"].is_string()) throw std::runtime_error("field \"text\" must be a string");
    const std::string text = d["text"].get<std::string>();
    const glm::vec4 ink = ColorOf(d, "color", glm::vec4(1.0f));
    const glm::vec4 paper = ColorOf(d, "background", glm::vec4(0, 0, 0, 0));
    // Without an "outline" colour the rim equals the background, so widening it changes nothing
    // visible.
    const glm::vec4 rim = ColorOf(d, "outline", paper);
    const float rimWidth = NumberOf(d, "outline_width", 0.0f, 0.0f, 16.0f);
    const float fill = NumberOf(d, "height", 0.7f, 0.05f, 1.0f);

    std::vector<float> cover(static_cast<size_t>(w) * h, 0.0f);
    const UiFontBucket* bucket = UiFont::DefaultBold().Bucket(static_cast<float>(h) * fill);
    if (bucket && bucket->texture) {
        const Image& atlas = bucket->texture->Pixels();
        float line = 0.0f;
        // NextCodepoint moves i past the character it reads; the loop has no step of its own.
        for (size_t i = 0; i < text.size();) line += bucket->Get(NextCodepoint(text, i)).advance;
        const float em = bucket->ascent - bucket->descent;
        float scale = static_cast<float>(h) * fill / em;
        // Shrinks a long line to 92% of the width: at w = 512 a line of 600 units gets a scale of
        // at most 471.04 / 600, about 0.785.
        if (line > 0.0f) scale = std::min(scale, static_cast<float>(w) * 0.92f / line);
        float pen = (static_cast<float>(w) - line * scale) * 0.5f;
        const float baseline = (static_cast<float>(h) - em * scale) * 0.5f + bucket->ascent * scale;
        for (size_t i = 0; i < text.size();) {
            const UiGlyph& g = bucket->Get(NextCodepoint(text, i));
            if (g.visible) {
                const float left = pen + g.x0 * scale, right = pen + g.x1 * scale;
                // Glyph y runs up from the baseline and image rows run down, so y1 gives the top
                // edge.
                const float top = baseline - g.y1 * scale, bottom = baseline - g.y0 * scale;
                for (int y = std::max(0, static_cast<int>(top)); y < std::min(h, static_cast<int>(std::ceil(bottom))); ++y) {
                    const float v = (static_cast<float>(y) + 0.5f - top) / (bottom - top);
                    for (int x = std::max(0, static_cast<int>(left)); x < std::min(w, static_cast<int>(std::ceil(right))); ++x) {
                        const float u = (static_cast<float>(x) + 0.5f - left) / (right - left);
                        // The pixel box is rounded outwards, so centres on its border can miss the
                        // glyph and would sample its neighbours in the atlas.
                        if (u < 0 || u > 1 || v < 0 || v > 1) continue;
                        float& c = cover[static_cast<size_t>(y) * w + x];
                        // The maximum keeps overlapping glyph boxes from erasing each other or
                        // adding up past 1.
                        c = std::max(c, AtlasCoverage(atlas, g.s0 + u * (g.s1 - g.s0), g.t0 + v * (g.t1 - g.t0)));
                    }
                }
            }
            pen += g.advance * scale;
        }
    }
    // The outline: the letters' coverage grown by `outline_width` pixels (a square grown in two
    // passes, so its cost stays linear in the width).
    std::vector<float> grown = cover;
    // A fractional width rounds up: 2.5 grows the letters by 3 pixels.
    const int r = static_cast<int>(std::ceil(rimWidth));
    if (r > 0) {
        // Widens along rows first, then down columns of that result. For r = 6 that is 13 + 13
        // reads a pixel instead of 169.
        std::vector<float> across(cover.size(), 0.0f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float best = 0.0f;
                for (int px = std::max(0, x - r); px <= std::min(w - 1, x + r); ++px)
                    best = std::max(best, cover[static_cast<size_t>(y) * w + px]);
                across[static_cast<size_t>(y) * w + x] = best;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float best = 0.0f;
                for (int py = std::max(0, y - r); py <= std::min(h - 1, y + r); ++py)
                    best = std::max(best, across[static_cast<size_t>(py) * w + x]);
                grown[static_cast<size_t>(y) * w + x] = best;
            }
    }
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            // Ink goes on last, so a half-covered letter edge blends into the rim and not straight
            // into the background.
            const glm::vec4 c = glm::mix(glm::mix(paper, rim, grown[i]), ink, cover[i]);
            for (int k = 0; k < 4; ++k) img.pixels[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
        }
    return img;
}

}  // namespace engine
