/*
 * Generates ready-to-use meshes for simple solids and flat shapes, either from direct calls or
 * from a JSON description. Each generator fills a local MeshBuilder with vertices carrying
 * explicit normals, and the builder derives the winding from those normals, so generators needn't
 * care about triangle order. Round shapes go through Lathe and Disc, flat outlines through Prism,
 * and gridded surfaces through Grid. FromDescription checks the JSON fields, picks a generator by
 * name and rebuilds its result under the caller's name; bad input leaves as a DataError. No state
 * is kept between calls.
 */
#include "engine/render/Primitives.h"

#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/DataError.h"
#include "engine/core/JsonParse.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine::Primitives {

namespace {

// Collects vertices and triangles; each triangle is turned so its winding faces
// the way its vertex normals point, which keeps every generator below simple.
class MeshBuilder {
public:
    // Returns the index that Triangle and QuadFace take. Vertices are not merged: two at one
    // position stay separate, which is how generators get hard edges and texture seams.
    uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        m_vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(m_vertices.size() - 1);
    }

    // Needs all three vertices added already, with normals set, since the normals decide the final
    // order of the corners.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vertex& va = m_vertices[a];
        const Vertex& vb = m_vertices[b];
        const Vertex& vc = m_vertices[c];
        // The cross product's length is twice the triangle's area, so the test below drops
        // triangles whose area is under about 5e-8. Their vertices stay in the mesh, merely unused
        // by that triangle.
        glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
        if (glm::dot(face, face) < 1e-14f) {
            return; // degenerate (poles, zero-length spans)
        }
        // In Quad, corners 0, 1, 2 give a face vector along +Z while the normals point to -Z; the
        // dot product is negative, so 0, 2, 1 is stored. Summing the three normals lets a curved
        // surface decide by its average direction.
        if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0.0f) {
            std::swap(b, c);
        }
        m_indices.insert(m_indices.end(), {a, b, c});
    }

    // Corners must run around the outline, either way, because the split is along the a-c
    // diagonal. Each half is tested on its own, so a quad with one collapsed edge still yields its
    // other triangle.
    void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // A grid of (columns+1) x (rows+1) vertices from a callback, stitched into quads.
    template <typename F>
    void Grid(int columns, int rows, F&& vertexAt) {
        // Taken before the callback runs, so a grid can follow earlier geometry in the same
        // builder. The callback must add exactly one vertex per call: the indices below are
        // computed from the row-by-row order, not from what Add returns.
        uint32_t base = static_cast<uint32_t>(m_vertices.size());
        for (int r = 0; r <= rows; ++r) {
            for (int c = 0; c <= columns; ++c) {
                vertexAt(c, r);
            }
        }
        const uint32_t stride = static_cast<uint32_t>(columns + 1);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // With 2 columns the stride is 3, so the cell at column 1, row 1 starts at base +
                // 4 and joins base + 4, 5, 8 and 7.
                uint32_t i0 = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
                QuadFace(i0, i0 + 1, i0 + stride + 1, i0 + stride);
            }
        }
    }

    // Moves the vertices and indices out, so a builder is good for one mesh.
    MeshPtr Build(std::string name) {
        return std::make_shared<Mesh>(std::move(name), std::move(m_vertices), std::move(m_indices));
    }

private:
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_indices;
};

constexpr float kPi = glm::pi<float>();

// A surface of revolution around Y from a profile of (radius, y, normal-radial, normal-y) points.
struct ProfilePoint {
    float radius;
    float y;
    // Need not be unit length; Lathe normalizes it after turning it around Y. It must not be zero.
    glm::vec2 normal; // x: radial, y: vertical
    float v;
};

// Each profile point becomes a ring, and neighbouring rings are joined, so the profile's order
// sets which rings connect. `slices` is a divisor and must be at least 1.
void Lathe(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int slices) {
    b.Grid(slices, static_cast<int>(profile.size()) - 1, [&](int c, int r) {
        // Columns 0 and `slices` land on the same place but carry u = 0 and u = 1. Sharing one
        // vertex there would squeeze the whole texture backwards into the last slice.
        float t = static_cast<float>(c) / static_cast<float>(slices);
        float a = t * 2.0f * kPi;
        float ca = glm::cos(a);
        float sa = glm::sin(a);
        const ProfilePoint& p = profile[static_cast<size_t>(r)];
        glm::vec3 n = glm::normalize(glm::vec3(ca * p.normal.x, p.normal.y, sa * p.normal.x));
        b.Add({ca * p.radius, p.y, sa * p.radius}, n, {t, p.v});
    });
}

// A fan around a centre vertex, with normalY (1 or -1) choosing the side it faces. It adds its own
// rim vertices rather than reusing Lathe's, so a cylinder's cap and wall keep separate normals and
// a sharp edge.
void Disc(MeshBuilder& b, float radius, float y, float normalY, int slices) {
    uint32_t center = b.Add({0.0f, y, 0.0f}, {0.0f, normalY, 0.0f}, {0.5f, 0.5f});
    uint32_t first = 0;
    for (int i = 0; i <= slices; ++i) {
        float a = static_cast<float>(i) / static_cast<float>(slices) * 2.0f * kPi;
        uint32_t v = b.Add({glm::cos(a) * radius, y, glm::sin(a) * radius}, {0.0f, normalY, 0.0f},
                           {0.5f + 0.5f * glm::cos(a), 0.5f + 0.5f * glm::sin(a)});
        if (i > 0) {
            b.Triangle(center, first, v);
        }
        // Holds the previous rim vertex; the first pass has none, so it only records one. The last
        // pass repeats the starting angle and closes the circle.
        first = v;
    }
}

// A flat solid on XZ from a counter-clockwise outline (x, z) that `center` sees whole (a star-shaped
// polygon: a saw, an arrow), `height` thick along Y; sides take flat normals so edges read crisp.
void Prism(MeshBuilder& b, const std::vector<glm::vec2>& outline, glm::vec2 center, float height) {
    const float h = height * 0.5f;
    const size_t n = outline.size();
    for (float side : {1.0f, -1.0f}) {
        uint32_t mid = b.Add({center.x, side * h, center.y}, {0.0f, side, 0.0f}, {0.5f, 0.5f});
        std::vector<uint32_t> ring(n);
        for (size_t i = 0; i < n; ++i) {
            // The UV is the outline position shifted by 0.5, not scaled to the shape: an outline
            // within -0.5..0.5 fills 0..1, a larger one runs past it.
            ring[i] = b.Add({outline[i].x, side * h, outline[i].y}, {0.0f, side, 0.0f},
                            {0.5f + outline[i].x, 0.5f + outline[i].y});
        }
        for (size_t i = 0; i < n; ++i) {
            b.Triangle(mid, ring[i], ring[(i + 1) % n]);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 p = outline[i];
        const glm::vec2 q = outline[(i + 1) % n];
        // The edge turned a quarter clockwise. From p = (1, 0) to q = (0, 1) it gives (1, 1), away
        // from the origin. A clockwise outline would point the side normals inwards, and Triangle
        // would wind the sides to match.
        glm::vec2 out = glm::vec2(q.y - p.y, p.x - q.x);
        // Repeated outline points make an edge with no direction; normalizing it would put NaN
        // into the normals.
        if (glm::dot(out, out) < 1e-12f) {
            continue;
        }
        out = glm::normalize(out); // outwards, the outline running counter-clockwise
        const glm::vec3 n3(out.x, 0.0f, out.y);
        const float u0 = static_cast<float>(i) / static_cast<float>(n);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(n);
        // The four Add calls may run in any order, so the vertices' places in the buffer are not
        // fixed. That is harmless here because each returned index goes straight to its own
        // corner.
        b.QuadFace(b.Add({p.x, -h, p.y}, n3, {u0, 0}), b.Add({q.x, -h, q.y}, n3, {u1, 0}),
                   b.Add({q.x, h, q.y}, n3, {u1, 1}), b.Add({p.x, h, p.y}, n3, {u0, 1}));
    }
}

// Field readers for descriptions: every failure names the file and the field.
float FloatValue(const nlohmann::json& v, const std::string& file, const std::string& place) {
    if (!v.is_number()) {
        throw DataError(file, place, "expected a number");
    }
    const double x = v.get<double>();
    // Checked as a double, before narrowing: 1e39 is a valid double but beyond the largest float.
    if (!std::isfinite(x) || std::fabs(x) > std::numeric_limits<float>::max()) {
        throw DataError(file, place, "number out of range");
    }
    return static_cast<float>(x);
}

// Only a missing key gives the fallback; a key that is present with null or a string is an error.
// The contains test must come first, as indexing a const JSON object needs an existing key.
float Number(const nlohmann::json& d, const char* key, float fallback, const std::string& file) {
    return d.contains(key) ? FloatValue(d[key], file, key) : fallback;
}

// A whole number in [min, max]; the bounds keep a mistyped count from asking for gigabytes.
int Count(const nlohmann::json& d, const char* key, int fallback, int min, int max, const std::string& file) {
    if (!d.contains(key)) {
        return fallback;
    }
    const nlohmann::json& v = d[key];
    // Compared as a double, so 24.0 passes, 24.5 fails, and 1e20 is rejected by the range before
    // the cast to int could overflow.
    const double x = v.is_number() ? v.get<double>() : 0.0;
    if (!v.is_number() || x != std::floor(x) || x < min || x > max) {
        throw DataError(file, key, fmt::format("expected a whole number {}..{}, found {}", min, max, JsonShort(v)));
    }
    return static_cast<int>(x);
}

glm::vec3 Vector(const nlohmann::json& d, const char* key, glm::vec3 fallback, const std::string& file) {
    if (!d.contains(key)) {
        return fallback;
    }
    const nlohmann::json& v = d[key];
    if (!v.is_array() || v.size() != 3) {
        throw DataError(file, key, "expected an array of 3 numbers");
    }
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        // The place includes the element, so a bad second number in "size" is reported as size[1].
        out[i] = FloatValue(v[static_cast<size_t>(i)], file, fmt::format("{}[{}]", key, i));
    }
    return out;
}

} // namespace

MeshPtr Box(glm::vec3 size) {
    MeshBuilder b;
    const glm::vec3 h = size * 0.5f;
    // For each axis and sign: a face with its two in-plane axes.
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            // The next two axes in cyclic order, so for Y the in-plane axes are Z and X. Each face
            // adds its own four corners, giving 24 vertices in all, so normals stay flat per face.
            int u = (axis + 1) % 3;
            int v = (axis + 2) % 3;
            uint32_t idx[4];
            const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                glm::vec3 p(0.0f);
                p[axis] = sign * h[axis];
                p[u] = corners[k].x * h[u];
                p[v] = corners[k].y * h[v];
                idx[k] = b.Add(p, n, corners[k] * 0.5f + 0.5f);
            }
            b.QuadFace(idx[0], idx[1], idx[2], idx[3]);
        }
    }
    return b.Build("Box");
}

MeshPtr RoundedBox(glm::vec3 size, float radius, int segments) {
    const glm::vec3 h = size * 0.5f;
    // A radius over half the shortest side would make `inner` negative and turn the clamp range
    // below inside out.
    radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    segments = std::max(segments, 1);
    const glm::vec3 inner = h - glm::vec3(radius);
    // Grid lines along one face axis: dense in the rounded bands, one span across the flat middle.
    auto lines = [&](float half) {
        // For half 0.5, radius 0.1 and 2 segments the lines are -0.5, -0.45, -0.4, 0.4, 0.45, 0.5.
        // When the radius equals half, the two middle lines meet and Triangle drops the empty
        // span.
        std::vector<float> out;
        for (int k = 0; k <= segments; ++k) {
            out.push_back(-half + radius * static_cast<float>(k) / static_cast<float>(segments));
        }
        for (int k = 0; k <= segments; ++k) {
            out.push_back(half - radius + radius * static_cast<float>(k) / static_cast<float>(segments));
        }
        return out;
    };
    MeshBuilder b;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            int u = (axis + 1) % 3;
            int v = (axis + 2) % 3;
            std::vector<float> lu = lines(h[u]);
            std::vector<float> lv = lines(h[v]);
            b.Grid(static_cast<int>(lu.size()) - 1, static_cast<int>(lv.size()) - 1, [&](int c, int r) {
                glm::vec3 p(0.0f);
                p[axis] = sign * h[axis];
                p[u] = lu[static_cast<size_t>(c)];
                p[v] = lv[static_cast<size_t>(r)];
                // Start from a point on the sharp box, find the nearest point of the inner box,
                // and go out from there by the radius. With a unit box and radius 0.1, (0.5, 0.45,
                // 0) has nearest point (0.4, 0.4, 0), normal (0.894, 0.447, 0) and ends at about
                // (0.489, 0.445, 0). Adjoining faces start from the same edge points, so they meet
                // without gaps.
                glm::vec3 q = glm::clamp(p, -inner, inner);
                glm::vec3 d = p - q;
                glm::vec3 n = glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0.0f);
                // Happens when the radius is practically zero: the point is its own nearest point
                // and gives no direction, so the face's axis is used.
                if (n == glm::vec3(0.0f)) {
                    n[axis] = sign;
                }
                glm::vec2 uv((p[u] / size[u]) + 0.5f, (p[v] / size[v]) + 0.5f);
                b.Add(q + n * radius, n, uv);
            });
        }
    }
    return b.Build("RoundedBox");
}

MeshPtr Sphere(float radius, int slices, int stacks) {
    MeshBuilder b;
    std::vector<ProfilePoint> profile;
    // Rows run from the bottom pole to the top. Each pole is a whole ring of coincident vertices,
    // so every slice keeps its own u there; the collapsed half of each pole quad is dropped by
    // Triangle.
    for (int i = 0; i <= stacks; ++i) {
        float phi = static_cast<float>(i) / static_cast<float>(stacks) * kPi; // 0 at the bottom
        float s = glm::sin(phi);
        float c = -glm::cos(phi);
        profile.push_back({s * radius, c * radius, {s, c}, static_cast<float>(i) / static_cast<float>(stacks)});
    }
    Lathe(b, profile, slices);
    return b.Build("Sphere");
}

MeshPtr Capsule(float radius, float height, int slices, int capStacks) {
    MeshBuilder b;
    height = std::max(height, 2.0f * radius);
    // Distance from the middle to each cap's centre: radius 0.5 and height 2 give 0.5. The clamp
    // above keeps it from going negative, which would make the caps overlap.
    const float half = height * 0.5f - radius;
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= capStacks; ++i) { // bottom cap, pole to equator
        float phi = static_cast<float>(i) / static_cast<float>(capStacks) * kPi * 0.5f;
        float s = glm::sin(phi);
        float c = -glm::cos(phi);
        float y = -half + c * radius;
        profile.push_back({s * radius, y, {s, c}, (y + height * 0.5f) / height});
    }
    // The equator is repeated, once at -half and once at +half, and the span between those two
    // rows is the straight wall. At height = 2 x radius the rows coincide and the wall vanishes.
    for (int i = 0; i <= capStacks; ++i) { // top cap, equator to pole
        float phi = kPi * 0.5f + static_cast<float>(i) / static_cast<float>(capStacks) * kPi * 0.5f;
        float s = glm::sin(phi);
        float c = -glm::cos(phi);
        float y = half + c * radius;
        profile.push_back({s * radius, y, {s, c}, (y + height * 0.5f) / height});
    }
    Lathe(b, profile, slices);
    return b.Build("Capsule");
}

MeshPtr Cylinder(float radius, float height, int slices) {
    MeshBuilder b;
    const float h = height * 0.5f;
    Lathe(b, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, slices);
    Disc(b, radius, h, 1.0f, slices);
    Disc(b, radius, -h, -1.0f, slices);
    return b.Build("Cylinder");
}

MeshPtr Cone(float radius, float height, int slices) {
    MeshBuilder b;
    const float h = height * 0.5f;
    // Perpendicular to the slanted side, which runs inwards by radius while rising by height.
    // Radius 0.5 and height 1 give (0.894, 0.447), mostly outwards and partly up.
    glm::vec2 n = glm::normalize(glm::vec2(height, radius));
    // The tip ring has zero radius; its triangles collapse and are dropped, the rest fan to it.
    Lathe(b, {{radius, -h, n, 0}, {radius * 1e-3f, h, n, 1}}, slices);
    Disc(b, radius, -h, -1.0f, slices);
    return b.Build("Cone");
}

MeshPtr Saw(float radius, float height, int teeth, float toothDepth) {
    MeshBuilder b;
    teeth = std::max(teeth, kMinTeeth);
    // Leaves at least a tenth of the radius at the valleys, so the outline never reaches the
    // centre that Prism fans from.
    toothDepth = std::clamp(toothDepth, 0.0f, radius * 0.9f);
    // Each tooth rises slowly to its tip and drops back sharply, like a ripsaw's.
    std::vector<glm::vec2> outline;
    outline.reserve(static_cast<size_t>(teeth) * 2);
    const float step = 2.0f * kPi / static_cast<float>(teeth);
    for (int i = 0; i < teeth; ++i) {
        const float a = step * static_cast<float>(i);
        // With 12 teeth a step is 30 degrees: the valley sits at 0, the tip at 24, and the next
        // valley at 30. Angles only increase, which gives Prism the counter-clockwise outline it
        // needs.
        const float tip = a + step * 0.8f;
        outline.push_back({glm::cos(a) * (radius - toothDepth), glm::sin(a) * (radius - toothDepth)});
        outline.push_back({glm::cos(tip) * radius, glm::sin(tip) * radius});
    }
    Prism(b, outline, {0.0f, 0.0f}, height);
    return b.Build("Saw");
}

MeshPtr Arrow(float width, float length, float height) {
    MeshBuilder b;
    const float w = width * 0.5f;
    const float l = length * 0.5f;
    const float shaft = w * 0.38f;
    // Being behind the middle puts the origin inside the head, from where Prism's fan reaches
    // every corner. Were the neck ahead of the origin, the head's back corners would be hidden
    // from it. At width and length 1, the shaft reaches 0.19 to each side and the neck lies at z =
    // -0.025.
    const float neck = l * 0.05f; // where the head meets the shaft, a little behind the middle
    const std::vector<glm::vec2> outline = {{-shaft, -l}, {shaft, -l}, {shaft, -neck}, {w, -neck},
                                            {0.0f, l},    {-w, -neck}, {-shaft, -neck}};
    Prism(b, outline, {0.0f, 0.0f}, height);
    return b.Build("Arrow");
}

MeshPtr Plane(float width, float depth, int subdivisions) {
    MeshBuilder b;
    // Guards the divisions below for direct callers; descriptions are already held to at least 1
    // by Count.
    subdivisions = std::max(subdivisions, 1);
    b.Grid(subdivisions, subdivisions, [&](int c, int r) {
        float u = static_cast<float>(c) / static_cast<float>(subdivisions);
        float v = static_cast<float>(r) / static_cast<float>(subdivisions);
        b.Add({(u - 0.5f) * width, 0.0f, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
    });
    return b.Build("Plane");
}

MeshPtr Quad(float width, float height) {
    MeshBuilder b;
    uint32_t i0 = b.Add({-width * 0.5f, -height * 0.5f, 0}, {0, 0, -1}, {0, 0});
    uint32_t i1 = b.Add({width * 0.5f, -height * 0.5f, 0}, {0, 0, -1}, {1, 0});
    uint32_t i2 = b.Add({width * 0.5f, height * 0.5f, 0}, {0, 0, -1}, {1, 1});
    uint32_t i3 = b.Add({-width * 0.5f, height * 0.5f, 0}, {0, 0, -1}, {0, 1});
    b.QuadFace(i0, i1, i2, i3);
    return b.Build("Quad");
}

// Fields that the chosen primitive doesn't read are ignored. Arguments may be evaluated in any
// order, so with two bad fields either one may be reported.
MeshPtr FromDescription(const nlohmann::json& d, const std::string& name) {
    if (!d.is_object() || !d.contains("primitive") || !d["primitive"].is_string()) {
        throw DataError(name, "primitive", "expected an object with a \"primitive\" name");
    }
    const std::string kind = d["primitive"].get<std::string>();
    const auto number = [&](const char* key, float fallback) { return Number(d, key, fallback, name); };
    const auto count = [&](const char* key, int fallback, int min, int max) {
        return Count(d, key, fallback, min, max, name);
    };
    MeshPtr mesh;
    if (kind == "box") {
        mesh = Box(Vector(d, "size", glm::vec3(1.0f), name));
    } else if (kind == "rounded_box") {
        mesh = RoundedBox(Vector(d, "size", glm::vec3(1.0f), name), number("radius", 0.1f),
                          count("segments", 3, 1, kMaxRoundSegments));
    } else if (kind == "sphere") {
        mesh = Sphere(number("radius", 0.5f), count("slices", 24, kMinSlices, kMaxSlices),
                      count("stacks", 16, kMinStacks, kMaxStacks));
    } else if (kind == "capsule") {
        mesh = Capsule(number("radius", 0.5f), number("height", 2.0f), count("slices", 20, kMinSlices, kMaxSlices),
                       count("cap_stacks", 6, 1, kMaxCapStacks));
    } else if (kind == "cylinder") {
        mesh = Cylinder(number("radius", 0.5f), number("height", 2.0f), count("slices", 24, kMinSlices, kMaxSlices));
    } else if (kind == "cone") {
        mesh = Cone(number("radius", 0.5f), number("height", 1.0f), count("slices", 24, kMinSlices, kMaxSlices));
    } else if (kind == "saw") {
        mesh = Saw(number("radius", 0.5f), number("height", 0.1f), count("teeth", 12, kMinTeeth, kMaxTeeth),
                   number("tooth_depth", 0.1f));
    } else if (kind == "arrow") {
        mesh = Arrow(number("width", 1.0f), number("length", 1.0f), number("height", 0.05f));
    } else if (kind == "plane") {
        mesh = Plane(number("width", 10.0f), number("depth", 10.0f), count("subdivisions", 1, 1, kMaxSubdivisions));
    } else if (kind == "quad") {
        mesh = Quad(number("width", 1.0f), number("height", 1.0f));
    } else {
        throw DataError(name, "primitive",
                        "unknown primitive \"" + kind + "\" (box, rounded_box, sphere, capsule, cylinder, cone, saw, arrow, plane, quad)");
    }
    // Rename: the asset path reads better in messages and stats than the generator's name.
    return std::make_shared<Mesh>(name, mesh->Vertices(), mesh->Indices());
}

} // namespace engine::Primitives
