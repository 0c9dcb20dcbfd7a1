/*
 * Draws vector shapes into an RGBA picture by measuring, for each pixel centre near a shape, the
 * signed distance to its edge. RasterShapes turns that distance into coverage and blends the
 * shapes in list order in premultiplied floats. It then converts to straight-alpha bytes and lets
 * BleedEdges colour the clear pixels around the edges. Bounds only limits which pixels are
 * visited; ShapeDistance decides what is covered.
 */
#include "engine/render/ShapeRaster.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float RoundRectDistance(const glm::vec4& rect, float radius, glm::vec2 p) {
    const glm::vec2 half{rect.z * 0.5f, rect.w * 0.5f};
    const glm::vec2 center{rect.x + half.x, rect.y + half.y};
    // A radius above half the shorter side would turn the shape inside out; a 10x4 rectangle is
    // limited to 2.
    const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    // q is measured from the corner circle's centre. For a 10x10 rectangle at the origin with
    // radius 2 and p = (12, 5), q is (4, -3) and the result is 4 + 0 - 2 = 2 pixels outside.
    const glm::vec2 q = glm::abs(p - center) - half + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Close to the true distance near the edge, which is all one pixel of anti-aliasing needs.
float EllipseDistance(const glm::vec4& rect, glm::vec2 p) {
    // The floor keeps a zero-width or zero-height ellipse from dividing by zero.
    const glm::vec2 r{std::max(rect.z * 0.5f, 1e-3f), std::max(rect.w * 0.5f, 1e-3f)};
    const glm::vec2 d = p - glm::vec2(rect.x + r.x, rect.y + r.y);
    const float k0 = glm::length(d / r);
    const float k1 = glm::length(d / (r * r));
    // At the centre both lengths are 0 and the quotient below is undefined; the nearest edge is
    // the smaller radius away.
    if (k1 <= 1e-6f) return -std::min(r.x, r.y);
    return k0 * (k0 - 1.0f) / k1;
}

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Clamping t gives lines round ends. A zero-length segment uses t = 0 and measures to its
    // single point.
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

float PolygonDistance(const std::vector<glm::vec2>& pts, glm::vec2 p) {
    if (pts.size() < 3) return 1e9f;
    float d = 1e9f;
    bool inside = false;
    // j starts at the last point, so the closing edge is included.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const glm::vec2 a = pts[j], b = pts[i];
        d = std::min(d, SegmentDistance(p, a, b));
        // Even-odd crossing of a ray towards +x.
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) inside = !inside;
    }
    return inside ? -d : d;
}

// Bottom, top, left, right of what the shape can touch, in picture pixels.
glm::vec4 Bounds(const RasterShape& s) {
    // The components are min x, max x, min y, max y, the order RasterShapes reads them in. A shape
    // without points keeps the inverted 1e9 limits, which clamp to an empty loop.
    switch (s.kind) {
    case RasterShape::Kind::RoundRect:
    case RasterShape::Kind::Ellipse: return {s.rect.x, s.rect.x + s.rect.z, s.rect.y, s.rect.y + s.rect.w};
    case RasterShape::Kind::Polygon:
    case RasterShape::Kind::Line: {
        glm::vec4 b{1e9f, -1e9f, 1e9f, -1e9f};
        for (const glm::vec2& p : s.points) b = {std::min(b.x, p.x), std::max(b.y, p.x), std::min(b.z, p.y), std::max(b.w, p.y)};
        if (s.kind == RasterShape::Kind::Line) b += glm::vec4(-s.radius, s.radius, -s.radius, s.radius);
        return b;
    }
    }
    return {0, 0, 0, 0};
}

// Filtering mixes an edge with its clear neighbours; give those the edge's colour (alpha stays 0)
// so scaled pictures get no dark fringe.
void BleedEdges(Image& img) {
    for (int pass = 0; pass < 2; ++pass) {
        // Reading from a copy keeps each pass to one pixel of spread, whatever the scan order.
        std::vector<uint8_t> src = img.pixels;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                const size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
                // The second pass also skips clear pixels the first one coloured, and takes them
                // as sources for the next ring.
                if (src[i + 3] != 0 || (pass > 0 && (src[i] | src[i + 1] | src[i + 2]) != 0)) continue;
                int sum[3] = {0, 0, 0}, n = 0;
                const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= img.width || ny[k] >= img.height) continue;
                    const size_t j = (static_cast<size_t>(ny[k]) * img.width + nx[k]) * 4;
                    const bool lit = src[j + 3] != 0 || (pass > 0 && (src[j] | src[j + 1] | src[j + 2]) != 0);
                    if (!lit) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += src[j + c];
                    ++n;
                }
                if (n == 0) continue;
                for (int c = 0; c < 3; ++c) img.pixels[i + c] = static_cast<uint8_t>(sum[c] / n);
            }
        }
    }
}

}  // namespace

float ShapeDistance(const RasterShape& s, glm::vec2 p) {
    switch (s.kind) {
    case RasterShape::Kind::RoundRect: return RoundRectDistance(s.rect, s.radius, p);
    case RasterShape::Kind::Ellipse: return EllipseDistance(s.rect, p);
    case RasterShape::Kind::Polygon: return PolygonDistance(s.points, p);
    case RasterShape::Kind::Line:
        // At this distance the coverage is 0, so an incomplete line draws nothing.
        if (s.points.size() < 2) return 1e9f;
        return SegmentDistance(p, s.points[0], s.points[1]) - s.radius;
    }
    return 1e9f;
}

Image RasterShapes(int width, int height, const std::vector<RasterShape>& shapes) {
    const int w = std::max(width, 1), h = std::max(height, 1);
    // Premultiplied floats while drawing, so stacked soft edges blend exactly.
    std::vector<glm::vec4> acc(static_cast<size_t>(w) * h, glm::vec4(0.0f));
    for (const RasterShape& s : shapes) {
        const glm::vec4 b = Bounds(s);
        // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel
        // beyond the shape.
        const int x0 = std::clamp(static_cast<int>(std::floor(b.x)) - 1, 0, w);
        const int x1 = std::clamp(static_cast<int>(std::ceil(b.y)) + 1, 0, w);
        const int y0 = std::clamp(static_cast<int>(std::floor(b.z)) - 1, 0, h);
        const int y1 = std::clamp(static_cast<int>(std::ceil(b.w)) + 1, 0, h);
        // Keeps the gradient division defined for a shape with no height.
        const float spanY = std::max(b.w - b.z, 1e-3f);
        const bool gradient = s.colorBottom.r >= 0.0f;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                const float d = ShapeDistance(s, p);
                // A centre on the edge (d = 0) is half covered; d = -0.5 is full and d = 0.5 is
                // none.
                const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (coverage <= 0.0f) continue;
                // Pixel rows are stored top first; y counts up from the bottom.
                glm::vec4& dst = acc[static_cast<size_t>(h - 1 - y) * w + x];
                if (s.blend == RasterShape::Blend::Erase) {
                    // Colour is premultiplied, so scaling all four channels removes paint without
                    // changing its hue.
                    dst *= 1.0f - coverage;
                    continue;
                }
                glm::vec4 c = s.color;
                if (gradient) c = glm::mix(s.colorBottom, s.color, std::clamp((p.y - b.z) / spanY, 0.0f, 1.0f));
                // Shifting d inward by the outline width finds the inner border. With width 2, d =
                // -1 gives pure outline, -2 an even mix and -3 pure fill.
                if (s.outline > 0.0f) c = glm::mix(s.outlineColor, c, std::clamp(0.5f - (d + s.outline), 0.0f, 1.0f));
                const float a = c.a * coverage;
                dst = glm::vec4(glm::vec3(c) * a, a) + dst * (1.0f - a);
            }
        }
    }
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < acc.size(); ++i) {
        const glm::vec4 c = acc[i];
        // Undoes the premultiplication; clear pixels have no colour to recover and become black
        // until BleedEdges.
        const glm::vec3 rgb = c.a > 0.0f ? glm::vec3(c) / c.a : glm::vec3(0.0f);
        uint8_t* out = &img.pixels[i * 4];
        for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255.0f));
        out[3] = static_cast<uint8_t>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255.0f));
    }
    BleedEdges(img);
    return img;
}

}  // namespace engine
