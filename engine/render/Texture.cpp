/*
 * Builds CPU-side textures from JSON descriptions, PNG bytes or a single colour. A file goes from
 * LoadTextureFile to LoadTextureBytes, which picks the JSON or PNG path by extension; JSON
 * continues to MakeProceduralTexture, which checks the common fields and then fills an Image for
 * the requested type. The field helpers throw on bad input, and LoadTextureBytes turns those
 * exceptions into a warning plus the magenta checker, so code that calls MakeProceduralTexture
 * directly must catch them itself. Noise and stripes are computed so that opposite edges of the
 * picture meet when it repeats.
 */
#include "engine/render/Texture.h"

#include "engine/core/DataError.h"
#include "engine/core/JsonParse.h"
#include "engine/core/ReadFile.h"
#include "engine/render/Caption.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Ids start at 1 and come from an atomic counter, so textures built on different threads still get
// different ids.
std::atomic<uint32_t> g_nextTextureId{1};

uint8_t ToByte(float v) {
    // Clamping before scaling makes out-of-range colours saturate instead of wrapping in the byte:
    // 1.5 gives 255, -0.2 gives 0, and 0.5 gives 127.5, which rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void Put(Image& img, int x, int y, glm::vec4 c) {
    uint8_t* p = img.At(x, y);
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Image Blank(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    // The cast comes first so the whole product is computed in size_t. Zero bytes leave each pixel
    // transparent black until it is written.
    img.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    return img;
}

// Three channels mean an opaque colour. Values outside 0..1 pass here and are limited only in
// ToByte, after any blending has used them.
glm::vec4 ReadColor(const nlohmann::json& v, const char* what) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        throw std::runtime_error(std::string("field \"") + what + "\" must be [r, g, b] or [r, g, b, a]");
    }
    for (const auto& e : v) {
        // Channels are 0..1; the generous bound only keeps the float conversion defined.
        if (!e.is_number() || !(std::fabs(e.get<double>()) <= 1e6)) {
            throw std::runtime_error(std::string("field \"") + what + "\" must hold numbers");
        }
    }
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
}

// A whole number in [min, max], or the fallback when the key is missing.
int64_t IntField(const nlohmann::json& d, const char* key, int64_t fallback, int64_t min, int64_t max) {
    if (!d.contains(key)) {
        return fallback;
    }
    // The key must be known to exist by now: operator[] on a const json object has no defined
    // result for a missing one.
    const nlohmann::json& v = d[key];
    const double x = v.is_number() ? v.get<double>() : 0.0;
    // Wholeness and range are tested on the double, before the cast, so the cast never sees a
    // value outside the limits. 8.0 is accepted like 8; 8.5 or a string throws.
    if (!v.is_number() || x != std::floor(x) || x < static_cast<double>(min) || x > static_cast<double>(max)) {
        throw std::runtime_error(std::string("field \"") + key + "\" must be a whole number " + std::to_string(min) +
                                 ".." + std::to_string(max));
    }
    return static_cast<int64_t>(x);
}

glm::vec4 ColorField(const nlohmann::json& d, const char* key, glm::vec4 fallback) {
    return d.contains(key) ? ReadColor(d[key], key) : fallback;
}

// Overwrites both colours or, when the key is missing, leaves the defaults the caller put in a and
// b.
void TwoColors(const nlohmann::json& d, glm::vec4& a, glm::vec4& b) {
    if (!d.contains("colors")) {
        return;
    }
    const nlohmann::json& c = d["colors"];
    if (!c.is_array() || c.size() != 2) {
        throw std::runtime_error("field \"colors\" must hold two colours");
    }
    a = ReadColor(c[0], "colors");
    b = ReadColor(c[1], "colors");
}

// Smooth value noise over a lattice that wraps at `period`, so the texture tiles.
float Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so large seeds stay well defined and the same
    // inputs give the same value on every run. Only the low 24 bits are used at the end because a
    // float holds them exactly; the result lies in 0..1.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff);
}

float ValueNoise(float x, float y, int period, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0);
    float fy = y - static_cast<float>(y0);
    // The second % handles negative lattice indices, which stay negative after the first. With
    // period 8, x = 7.5 lies between corners 7 and 8, and 8 wraps to 0, the corner the next tile
    // starts with.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    // These smoothstep weights have zero slope at 0 and 1, so no creases show along the lattice
    // lines.
    float sx = fx * fx * (3.0f - 2.0f * fx);
    float sy = fy * fy * (3.0f - 2.0f * fy);
    float a = Hash(wrap(x0), wrap(y0), seed);
    float b = Hash(wrap(x0 + 1), wrap(y0), seed);
    float c = Hash(wrap(x0), wrap(y0 + 1), seed);
    float d = Hash(wrap(x0 + 1), wrap(y0 + 1), seed);
    return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

} // namespace

Texture::Texture(std::string name, Image image, TextureFilter filter, TextureWrap wrap)
    : m_name(std::move(name)), m_image(std::move(image)), m_filter(filter), m_wrap(wrap),
      m_id(g_nextTextureId.fetch_add(1)) {}

glm::vec4 Texture::Sample(int x, int y) const {
    // Coordinates outside the picture read the nearest edge pixel whatever the texture's wrap
    // mode, and no filtering is applied. The image needs at least one pixel, or the clamp limits
    // would cross.
    x = std::clamp(x, 0, m_image.width - 1);
    y = std::clamp(y, 0, m_image.height - 1);
    const uint8_t* p = m_image.At(x, y);
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

std::shared_ptr<Texture> Texture::Solid(const std::string& name, glm::vec4 color, int size) {
    Image img = Blank(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Put(img, x, y, color);
        }
    }
    return std::make_shared<Texture>(name, std::move(img));
}

std::shared_ptr<Texture> MakeFallbackTexture(const std::string& name) {
    Image img = Blank(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Squares are four pixels wide: at y = 0, x = 3 gives 0 + 0, magenta, and x = 4 gives
            // 1 + 0, dark. Eight pixels hold one pair each way, so the pattern carries on across a
            // repeat.
            bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
            Put(img, x, y, magenta ? glm::vec4(1, 0, 1, 1) : glm::vec4(0.1f, 0, 0.1f, 1));
        }
    }
    auto tex = std::make_shared<Texture>(name, std::move(img), TextureFilter::Nearest, TextureWrap::Repeat);
    tex->m_fallback = true;
    return tex;
}

std::shared_ptr<Texture> Texture::Missing(const std::string& name) {
    return MakeFallbackTexture(name);
}

// Reads the shared fields first, then one branch per type produces the image. A bad field throws
// before the Texture is constructed, so no half-built object is left behind and no id is used up.
std::shared_ptr<Texture> MakeProceduralTexture(const nlohmann::json& d, const std::string& name) {
    if (!d.is_object() || !d.contains("type") || !d["type"].is_string()) {
        throw std::runtime_error("expected an object with a \"type\" (solid, gradient, checker, noise, stripes, bricks, caption)");
    }
    const std::string type = d["type"].get<std::string>();
    int w = 64;
    int h = 64;
    if (d.contains("size")) {
        const auto& s = d["size"];
        // The type tests come first so that get is called on integers only. Unlike IntField, this
        // refuses 64.0. The 4096 limit also keeps later products such as x * cellsX well within an
        // int.
        if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer() ||
            s[0].get<int64_t>() < 1 || s[1].get<int64_t>() < 1 || s[0].get<int64_t>() > 4096 ||
            s[1].get<int64_t>() > 4096) {
            throw std::runtime_error("field \"size\" must be [width, height], each 1..4096");
        }
        w = s[0].get<int>();
        h = s[1].get<int>();
    }
    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Repeat;
    if (d.contains("filter")) {
        std::string f = d["filter"].is_string() ? d["filter"].get<std::string>() : "";
        if (f != "linear" && f != "nearest") {
            throw std::runtime_error("field \"filter\" must be \"linear\" or \"nearest\"");
        }
        filter = f == "nearest" ? TextureFilter::Nearest : TextureFilter::Linear;
    }
    if (d.contains("wrap")) {
        std::string f = d["wrap"].is_string() ? d["wrap"].get<std::string>() : "";
        if (f != "repeat" && f != "clamp") {
            throw std::runtime_error("field \"wrap\" must be \"repeat\" or \"clamp\"");
        }
        wrap = f == "clamp" ? TextureWrap::Clamp : TextureWrap::Repeat;
    }

    Image img;
    if (type == "solid") {
        // All pixels are the same, so a tiny picture will do unless the description asks for a
        // size.
        if (!d.contains("size")) {
            w = h = 4;
        }
        img = Blank(w, h);
        glm::vec4 c = ColorField(d, "color", glm::vec4(1.0f));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Put(img, x, y, c);
            }
        }
    } else if (type == "gradient") {
        img = Blank(w, h);
        glm::vec4 from = ColorField(d, "from", glm::vec4(0, 0, 0, 1));
        glm::vec4 to = ColorField(d, "to", glm::vec4(1.0f));
        std::string dir = "vertical";
        if (d.contains("direction")) {
            dir = d["direction"].is_string() ? d["direction"].get<std::string>() : "";
        }
        if (dir != "vertical" && dir != "horizontal" && dir != "radial") {
            throw std::runtime_error("field \"direction\" must be vertical, horizontal or radial");
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float t;
                if (dir == "horizontal") {
                    // Dividing by w - 1 lets the last column reach `to` exactly: with w = 64, x =
                    // 63 gives 1. A single column would divide by zero, so it takes `from`.
                    t = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0.0f;
                } else if (dir == "vertical") {
                    t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f;
                } else {
                    // Pixel centres are mapped to -1..1 so the blend is symmetric: with w = 4 the
                    // columns lie at -0.75, -0.25, 0.25 and 0.75. The blend is complete on the
                    // ellipse that touches the sides, and the min holds the corners beyond it at
                    // `to`.
                    glm::vec2 p((static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2.0f - 1.0f,
                                (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2.0f - 1.0f);
                    t = std::min(glm::length(p), 1.0f);
                }
                Put(img, x, y, glm::mix(from, to, t));
            }
        }
    } else if (type == "checker") {
        img = Blank(w, h);
        glm::vec4 a(1.0f);
        glm::vec4 b(0.2f, 0.2f, 0.2f, 1.0f);
        TwoColors(d, a, b);
        // "cells": one count for both directions, or [across the width, down the height], so a
        // long floor slab can keep square cells.
        int cellsX = 8;
        int cellsY = 8;
        if (d.contains("cells") && d["cells"].is_array()) {
            const auto& c = d["cells"];
            if (c.size() != 2 || !c[0].is_number_integer() || !c[1].is_number_integer() || c[0].get<int64_t>() < 1 ||
                c[1].get<int64_t>() < 1 || c[0].get<int64_t>() > 4096 || c[1].get<int64_t>() > 4096) {
                throw std::runtime_error("field \"cells\" must be a count or [across, down], each 1..4096");
            }
            cellsX = c[0].get<int>();
            cellsY = c[1].get<int>();
        } else {
            // Covers a plain count and a missing key, which gives 8; a value that is neither an
            // array nor a whole number throws here.
            cellsX = cellsY = static_cast<int>(IntField(d, "cells", 8, 1, 4096));
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Integer division spreads the cells over the width even when it is no multiple of
                // the count. With w = 64 and 8 cells, x = 7 gives 0 and x = 8 gives 1. An even
                // count keeps the colours alternating across a repeat.
                int cx = x * cellsX / w;
                int cy = y * cellsY / h;
                Put(img, x, y, (cx + cy) % 2 == 0 ? a : b);
            }
        }
    } else if (type == "noise") {
        img = Blank(w, h);
        glm::vec4 a(0, 0, 0, 1);
        glm::vec4 b(1.0f);
        TwoColors(d, a, b);
        const uint32_t seed = static_cast<uint32_t>(IntField(d, "seed", 1, 0, UINT32_MAX));
        // Each octave doubles the period: with these bounds it stays far inside an int.
        const int scale = std::max(1, static_cast<int>(IntField(d, "scale", 8, INT32_MIN, 4096)));
        // Counts outside 1..8 are pulled into the range rather than refused, just as a scale below
        // 1 is raised to 1. Having at least one octave also keeps norm above zero for the division
        // below.
        const int octaves = static_cast<int>(std::clamp<int64_t>(IntField(d, "octaves", 3, INT32_MIN, INT32_MAX), 1, 8));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float sum = 0.0f;
                float amp = 1.0f;
                float norm = 0.0f;
                int period = scale;
                for (int o = 0; o < octaves; ++o) {
                    // Scaling x / w by the period makes the picture span exactly one period, so
                    // the wrap in ValueNoise joins the right edge to the left in each octave.
                    float fx = static_cast<float>(x) / static_cast<float>(w) * static_cast<float>(period);
                    float fy = static_cast<float>(y) / static_cast<float>(h) * static_cast<float>(period);
                    // Each octave gets its own seed; with a shared one the finer layers would
                    // reuse the lattice values of the coarse one.
                    sum += amp * ValueNoise(fx, fy, period, seed + static_cast<uint32_t>(o));
                    norm += amp;
                    amp *= 0.5f;
                    period *= 2;
                }
                // Dividing by the sum of the weights brings the result back to 0..1 for the blend:
                // three octaves add up to 1 + 0.5 + 0.25 = 1.75.
                Put(img, x, y, glm::mix(a, b, sum / norm));
            }
        }
    } else if (type == "stripes") {
        // Slanted warning stripes, whole ones per tile so the pattern repeats seamlessly: "stripes"
        // pairs along the width and "across" along the height (set them in the proportion of the
        // face the texture covers and the stripes run at 45 degrees on it).
        img = Blank(w, h);
        glm::vec4 a(1.0f, 0.8f, 0.1f, 1.0f);
        glm::vec4 b(0.1f, 0.1f, 0.1f, 1.0f);
        TwoColors(d, a, b);
        const int stripes = static_cast<int>(IntField(d, "stripes", 4, 1, 1024));
        // 0 is allowed and gives upright stripes, since t then no longer depends on y.
        const int across = static_cast<int>(IntField(d, "across", stripes, 0, 1024));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // t counts single bands, two per pair, so crossing a whole tile adds an even
                // number and the colours match at the seam. With w = 64 and 4 stripes a band is 8
                // pixels wide: on the first row, x = 8 gives t = 1, the second colour.
                const float t = static_cast<float>(x) / static_cast<float>(w) * static_cast<float>(2 * stripes) +
                                static_cast<float>(y) / static_cast<float>(h) * static_cast<float>(2 * across);
                Put(img, x, y, static_cast<int>(std::floor(t)) % 2 == 0 ? a : b);
            }
        }
    } else if (type == "bricks") {
        // Stone blocks in courses, every other course shifted by half a block, each block its own
        // shade between the two colours, mortar lines between them.
        img = Blank(w, h);
        glm::vec4 a(0.55f, 0.55f, 0.58f, 1.0f);
        glm::vec4 b(0.72f, 0.71f, 0.70f, 1.0f);
        TwoColors(d, a, b);
        const glm::vec4 mortar = ColorField(d, "mortar", glm::vec4(0.35f, 0.34f, 0.34f, 1.0f));
        const int rows = static_cast<int>(IntField(d, "rows", 4, 1, 256));
        const int columns = static_cast<int>(IntField(d, "columns", 2, 1, 256));
        const uint32_t seed = static_cast<uint32_t>(IntField(d, "seed", 1, 0, UINT32_MAX));
        const float joint = static_cast<float>(IntField(d, "joint", 2, 0, 64)); // mortar width in pixels
        for (int y = 0; y < h; ++y) {
            // fy and fx are measured in blocks: the whole part tells which block, the fraction the
            // position inside it.
            const float fy = static_cast<float>(y) * static_cast<float>(rows) / static_cast<float>(h);
            const int row = static_cast<int>(fy);
            // An even number of rows keeps the shift alternating where the texture repeats
            // vertically.
            const float shift = row % 2 == 0 ? 0.0f : 0.5f;
            for (int x = 0; x < w; ++x) {
                const float fx = static_cast<float>(x) * static_cast<float>(columns) / static_cast<float>(w) + shift;
                // On shifted rows the last half block runs past the right edge, and the modulo
                // gives it number 0, the block cut by the left edge. With w = 64 and 2 columns, x
                // = 56 gives fx = 2.25 and x = 0 gives fx = 0.5; both are column 0, so the two
                // halves share a shade.
                const int column = static_cast<int>(std::floor(fx)) % columns;
                const float px = (fx - std::floor(fx)) * static_cast<float>(w) / static_cast<float>(columns);
                const float py = (fy - static_cast<float>(row)) * static_cast<float>(h) / static_cast<float>(rows);
                const float bw = static_cast<float>(w) / static_cast<float>(columns);
                const float bh = static_cast<float>(h) / static_cast<float>(rows);
                // Distance in pixels to the nearest side of the block. Each block gives up half
                // the joint along its own sides; with joint 0 the test below never holds and no
                // mortar is drawn.
                const float edge = std::min(std::min(px, bw - px), std::min(py, bh - py));
                if (edge < joint * 0.5f) {
                    Put(img, x, y, mortar);
                    continue;
                }
                // Hashing the block's numbers rather than the pixel's gives the whole block one
                // shade. The factor applied next is 1 over the upper 65% and falls towards 0.9 at
                // the lower edge: with bh = 16, py = 12 gives 0.9 + 0.1 * 4 / 5.6, about 0.97.
                glm::vec4 c = glm::mix(a, b, Hash(column, row, seed));
                // A little shading towards each block's lower edge gives the face some depth.
                c = glm::vec4(glm::vec3(c) * (0.9f + 0.1f * std::min(1.0f, (bh - py) / (bh * 0.35f))), c.a);
                Put(img, x, y, c);
            }
        }
    } else if (type == "caption") {
        img = DrawCaption(d, w, h);
    } else {
        throw std::runtime_error("unknown texture type \"" + type + "\" (solid, gradient, checker, noise, stripes, bricks, caption)");
    }
    return std::make_shared<Texture>(name, std::move(img), filter, wrap);
}

// `warning` is written only on failure, so a caller that uses it to detect one must pass it in
// empty.
std::shared_ptr<Texture> LoadTextureFile(const std::filesystem::path& file, std::string& warning) {
    std::string bytes, error;
    if (!ReadWholeFile(file, bytes, error)) {
        warning = "texture " + error + "; using the magenta stand-in";
        return MakeFallbackTexture(file.filename().string());
    }
    return LoadTextureBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), file, warning);
}

std::shared_ptr<Texture> LoadTextureBytes(const std::vector<uint8_t>& bytes, const std::filesystem::path& file,
                                          std::string& warning) {
    const std::string name = file.filename().string();
    // The comparison is exact: a name ending in .JSON goes to the PNG decoder.
    if (file.extension() == ".json") {
        try {
            // The view borrows the caller's bytes and carries their length, so no copy or closing
            // zero is needed.
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return MakeProceduralTexture(ParseJsonText(text, file.string()), name);
        } catch (const DataError& e) {
            warning = "texture " + std::string(e.what()) + "; using the magenta stand-in";
        } catch (const std::exception& e) {
            // Errors thrown for bad fields name the field but not the file, so the path is added
            // here; DataError text above is used as it stands.
            warning = "texture " + file.string() + ": " + e.what() + "; using the magenta stand-in";
        }
        return MakeFallbackTexture(name);
    }
    Image img;
    std::string error;
    if (!DecodePng(bytes, img, error)) {
        warning = "texture " + file.string() + ": " + error + "; using the magenta stand-in";
        return MakeFallbackTexture(name);
    }
    // No filter or wrap is passed for a PNG, so it gets the constructor's linear and repeat.
    return std::make_shared<Texture>(name, std::move(img));
}

} // namespace engine
