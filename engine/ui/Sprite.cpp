/*
 * Builds sprites from an asset path. LoadSpriteAsset first separates texture files, which become
 * whole-texture sprites, from sprite JSON, which ReadSprite checks and turns into a texture with a
 * rect, border and scale. That texture is either rasterised from the shapes ReadShape parses or
 * loaded through the asset database. LoadContext scopes are pushed around nested reads so that a
 * failure can name the field it happened in.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Reflect.h"
#include "engine/render/ShapeRaster.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace engine {

namespace {

using nlohmann::json;

constexpr int kMaxSpriteSize = 2048;
constexpr int kMaxShapes = 256;
constexpr int kMaxPoints = 256;

template <typename T>
T Read(const json& j, LoadContext& ctx) {
    T v{};
    FieldTraits<T>::Read(v, j, ctx);
    return v;
}

// The scope opens before the lookup so that a missing key is reported under its own name. The read
// relies on Fail not returning, because `it` is then the end iterator.
template <typename T>
T ReadMember(const json& j, const char* key, LoadContext& ctx) {
    LoadContext::Scope s(ctx, key);
    auto it = j.find(key);
    if (it == j.end()) ctx.Fail("missing");
    return Read<T>(*it, ctx);
}

// The fallback is used only when the key is absent; a key that is present with a bad value still
// goes through the reader.
template <typename T>
T ReadOptional(const json& j, const char* key, T fallback, LoadContext& ctx) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    LoadContext::Scope s(ctx, key);
    return Read<T>(*it, ctx);
}

glm::vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Three points are the fewest that enclose an area.
std::vector<glm::vec2> ReadPoints(const json& j, LoadContext& ctx) {
    LoadContext::Scope s(ctx, "points");
    if (!j.is_array() || j.size() < 3 || j.size() > kMaxPoints)
        ctx.Fail("expected an array of 3.." + std::to_string(kMaxPoints) + " points [x, y]");
    std::vector<glm::vec2> pts;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
        pts.push_back(Read<Vec2>(j[i], ctx));
    }
    return pts;
}

RasterShape ReadShape(const json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a shape object");
    // One list serves all shapes: a misspelt key fails instead of silently giving a default, but a
    // key that belongs to another shape, such as "inner" on a rect, passes and is not read.
    static const char* const kKeys[] = {"shape", "rect", "radius", "center", "points", "inner", "from", "to", "width",
                                        "color", "colorBottom", "outline", "outlineColor", "erase", "rotation"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known) {
            LoadContext::Scope s(ctx, it.key());
            ctx.Fail("unknown shape field");
        }
    }
    RasterShape s;
    const std::string kind = ReadMember<std::string>(j, "shape", ctx);
    if (kind == "roundRect" || kind == "rect") {
        s.kind = RasterShape::Kind::RoundRect;
        const Vec4 r = ReadMember<Vec4>(j, "rect", ctx);
        s.rect = {r.x, r.y, r.z, r.w};
        s.radius = ReadOptional<float>(j, "radius", 0.0f, ctx);
    } else if (kind == "ellipse") {
        s.kind = RasterShape::Kind::Ellipse;
        const Vec4 r = ReadMember<Vec4>(j, "rect", ctx);
        s.rect = {r.x, r.y, r.z, r.w};
    } else if (kind == "circle") {
        s.kind = RasterShape::Kind::Ellipse;
        const Vec2 c = ReadMember<Vec2>(j, "center", ctx);
        const float r = ReadMember<float>(j, "radius", ctx);
        // A circle is an ellipse in its bounding square: centre (50, 50) with radius 20 gives the
        // rect 30, 30, 40, 40.
        s.rect = {c.x - r, c.y - r, 2 * r, 2 * r};
    } else if (kind == "polygon") {
        s.kind = RasterShape::Kind::Polygon;
        auto it = j.find("points");
        if (it == j.end()) {
            LoadContext::Scope sc(ctx, "points");
            ctx.Fail("missing");
        }
        s.points = ReadPoints(*it, ctx);
    } else if (kind == "star") {
        s.kind = RasterShape::Kind::Polygon;
        const Vec2 c = ReadMember<Vec2>(j, "center", ctx);
        const float outer = ReadMember<float>(j, "radius", ctx);
        const float inner = ReadOptional<float>(j, "inner", outer * 0.45f, ctx);
        // For a star "points" is a count, not an array. Each point needs two vertices, so the
        // limit is half of kMaxPoints.
        const int n = ReadOptional<int>(j, "points", 5, ctx);
        if (n < 3 || n > kMaxPoints / 2) {
            LoadContext::Scope sc(ctx, "points");
            ctx.Fail("a star has 3.." + std::to_string(kMaxPoints / 2) + " points");
        }
        const float rot = ReadOptional<float>(j, "rotation", 0.0f, ctx) * 3.14159265f / 180.0f;
        // Vertices alternate between the outer and inner radius, counter-clockwise from the top.
        // With five points the step is 36 degrees: for centre (50, 50) and radius 40, the first
        // vertex is (50, 90) and the next lies at 126 degrees on the default inner radius of 18.
        for (int i = 0; i < 2 * n; ++i) {
            const float a = rot + 3.14159265f * 0.5f + static_cast<float>(i) * 3.14159265f / static_cast<float>(n);
            const float r = i % 2 == 0 ? outer : inner;
            s.points.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
        }
    } else if (kind == "line") {
        s.kind = RasterShape::Kind::Line;
        // Braces evaluate left to right, so "from" is read and reported before "to".
        s.points = {ReadMember<Vec2>(j, "from", ctx), ReadMember<Vec2>(j, "to", ctx)};
        // The radius is half the stroke: a width of 6 gives 3.
        s.radius = ReadMember<float>(j, "width", ctx) * 0.5f;
    } else {
        LoadContext::Scope sc(ctx, "shape");
        ctx.Fail("unknown shape \"" + kind + "\" (roundRect, ellipse, circle, polygon, star, line)");
    }
    // The colour and outline fields are common to every kind and are read once the geometry is
    // known.
    s.color = ToVec4(ReadOptional<Color>(j, "color", Color::White(), ctx));
    if (j.contains("colorBottom")) s.colorBottom = ToVec4(ReadMember<Color>(j, "colorBottom", ctx));
    s.outline = ReadOptional<float>(j, "outline", 0.0f, ctx);
    s.outlineColor = ToVec4(ReadOptional<Color>(j, "outlineColor", Color{0, 0, 0, 1}, ctx));
    if (ReadOptional<bool>(j, "erase", false, ctx)) s.blend = RasterShape::Blend::Erase;
    return s;
}

// Gets the texture by one of two routes first, because the rect and border below are checked
// against its real size.
std::shared_ptr<Sprite> ReadSprite(const json& j, const std::string& path, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("a sprite is an object with \"shapes\" or \"texture\"");
    static const char* const kKeys[] = {"size", "shapes", "texture", "rect", "border", "pixelsPerUnit", "filter", "comment"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known) {
            LoadContext::Scope s(ctx, it.key());
            ctx.Fail("unknown sprite field");
        }
    }
    auto sprite = std::make_shared<Sprite>();
    if (j.contains("shapes")) {
        if (j.contains("texture")) {
            LoadContext::Scope s(ctx, "texture");
            ctx.Fail("a sprite is drawn from \"shapes\" or cut from a \"texture\", not both");
        }
        const Vec2 size = ReadMember<Vec2>(j, "size", ctx);
        // Written as a negated range test so that NaN fails too. Fractions such as 96.5 are
        // refused, which keeps the casts to int below exact.
        if (!(size.x >= 1 && size.y >= 1 && size.x <= kMaxSpriteSize && size.y <= kMaxSpriteSize) ||
            size.x != std::floor(size.x) || size.y != std::floor(size.y)) {
            LoadContext::Scope s(ctx, "size");
            ctx.Fail("width and height are whole pixels 1.." + std::to_string(kMaxSpriteSize));
        }
        LoadContext::Scope s(ctx, "shapes");
        const json& list = j["shapes"];
        // An empty list is accepted.
        if (!list.is_array() || list.size() > kMaxShapes) ctx.Fail("expected an array of up to " + std::to_string(kMaxShapes) + " shapes");
        std::vector<RasterShape> shapes;
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
            shapes.push_back(ReadShape(list[i], ctx));
        }
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        // Only drawn sprites read "filter"; a sprite cut from a texture uses that texture as it
        // was loaded.
        const std::string filter = ReadOptional<std::string>(j, "filter", "linear", ctx);
        if (filter != "linear" && filter != "nearest") {
            LoadContext::Scope sf(ctx, "filter");
            ctx.Fail("expected \"linear\" or \"nearest\"");
        }
        sprite->texture = std::make_shared<Texture>(path, RasterShapes(w, h, shapes),
                                                    filter == "nearest" ? TextureFilter::Nearest : TextureFilter::Linear,
                                                    TextureWrap::Clamp);
    } else if (j.contains("texture")) {
        const std::string texture = ReadMember<std::string>(j, "texture", ctx);
        LoadContext::Scope s(ctx, "texture");
        sprite->texture = AssetDatabase::Get().Load<Texture>(texture);
    } else {
        ctx.Fail("a sprite needs \"shapes\" (with \"size\") or a \"texture\"");
    }
    const float tw = static_cast<float>(sprite->texture->Width()), th = static_cast<float>(sprite->texture->Height());
    const Vec4 r = ReadOptional<Vec4>(j, "rect", Vec4(0, 0, tw, th), ctx);
    // z and w are width and height, not a far corner. In a 64 x 64 texture [0, 32, 32, 32] just
    // fits, while [0, 40, 32, 32] would end at 72 and fails.
    if (r.x < 0 || r.y < 0 || r.z <= 0 || r.w <= 0 || r.x + r.z > tw || r.y + r.w > th) {
        LoadContext::Scope s(ctx, "rect");
        ctx.Fail("the rect must lie inside the " + std::to_string(static_cast<int>(tw)) + " x " +
                 std::to_string(static_cast<int>(th)) + " texture");
    }
    sprite->rect = {r.x, r.y, r.z, r.w};
    sprite->border = ReadOptional<Vec4>(j, "border", Vec4(0.0f), ctx);
    const Vec4& b = sprite->border;
    // Opposite borders may meet but not overlap: 40 and 40 in a rect 96 wide leave 16 pixels to
    // stretch.
    if (b.x < 0 || b.y < 0 || b.z < 0 || b.w < 0 || b.x + b.z > r.z || b.y + b.w > r.w) {
        LoadContext::Scope s(ctx, "border");
        ctx.Fail("borders [left, bottom, right, top] are zero or more and fit inside the rect");
    }
    sprite->pixelsPerUnit = ReadOptional<float>(j, "pixelsPerUnit", 1.0f, ctx);
    if (!(sprite->pixelsPerUnit > 0.0f)) {
        LoadContext::Scope s(ctx, "pixelsPerUnit");
        ctx.Fail("must be above 0");
    }
    return sprite;
}

// The ending is compared case-sensitively. A "type" key marks a texture description, and
// ReadSprite's key list does not allow it, so the two kinds of JSON cannot be confused.
bool IsTextureDescription(const std::string& path, const json* doc) {
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0) return true;
    return doc && doc->is_object() && doc->contains("type");
}

}  // namespace

Vec4 Sprite::uv() const {
    // Without a usable texture the full 0..1 range is returned, which also avoids dividing by
    // zero.
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    // The rect [0, 32, 32, 32] in a 64 x 64 texture gives 0, 0.5, 0.5, 1.
    return {rect.x / w, rect.y / h, rect.xMax() / w, rect.yMax() / h};
}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture) {
    auto s = std::make_shared<Sprite>();
    // The size must be read before the pointer is moved away below. A null texture leaves the rect
    // empty.
    if (texture) s->rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    s->texture = std::move(texture);
    return s;
}

std::shared_ptr<Sprite> LoadSpriteAsset(const std::string& path) {
    AssetDatabase& db = AssetDatabase::Get();
    const bool png = path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    // A PNG is not JSON, so it is never parsed and `doc` stays null. Such a path returns on the
    // next line, so `doc` is set whenever ReadSprite is reached.
    const json* doc = png ? nullptr : &db.LoadJson(path);
    if (IsTextureDescription(path, doc)) return Sprite::Whole(db.Load<Texture>(path));
    LoadContext ctx;
    ctx.file = path;
    return ReadSprite(*doc, path, ctx);
}

namespace {
// Adapts LoadSpriteAsset to the loader signature; the database argument goes unused because that
// function fetches the database itself.
std::shared_ptr<Sprite> LoadSpriteFromDatabase(const std::string& path, AssetDatabase&) { return LoadSpriteAsset(path); }
}  // namespace

ENGINE_REGISTER_ASSET_LOADER(Sprite, LoadSpriteFromDatabase);

}  // namespace engine
