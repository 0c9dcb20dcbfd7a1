/*
 * Converts between JSON and field values, with a FieldTraits specialisation per type built on
 * shared helpers. ReadStruct takes an object key by key, finds the registered field and calls its
 * reader, which converts the value or reports through the context's Fail; the code after a Fail
 * relies on it not returning. Nested Scopes keep the context's path in step with the value being
 * read, so a failure can say where it happened. References may name objects that are not built
 * yet, so DeferRef queues them in ctx.deferred, to be run by the caller once everything exists.
 */
#include "engine/core/Reflect.h"

#include "engine/core/JsonParse.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

using nlohmann::json;

ENGINE_REGISTER_COMPONENT(Transform, "engine.Transform", Transform) {}

namespace detail {

// Worded to follow "found" in an error message, hence the articles.
std::string JsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a number";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "something else";
    }
}

float ReadFloat(const json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number, found " + JsonTypeName(j));
    const double d = j.get<double>();
    // Tested as a double, before narrowing: 1e39 is a valid double but too large for a float, and
    // casting it would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) ctx.Fail("number out of range");
    return static_cast<float>(d);
}

int ReadInt(const json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        // The range is checked at 64 bits: 3000000000 is refused here, where the cast alone would
        // turn it into another number.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            ctx.Fail("integer out of range: " + JsonShort(j));
        return static_cast<int>(v);
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // A whole number written with a fraction part counts as an integer: 3.0 gives 3, while 3.5
        // and 1e10 are refused. The size test comes before the cast, which is undefined for a
        // value no int can hold.
        if (std::floor(d) == d && std::fabs(d) < 2147483647.0) return static_cast<int>(d);
        ctx.Fail("expected an integer, found " + JsonShort(j));
    }
    ctx.Fail("expected an integer, found " + JsonTypeName(j));
}

// Takes a registered name or its number. For an enum with no registered entries, every string
// fails and any int passes, as there is nothing to check it against.
int ReadEnum(std::type_index type, const json& j, LoadContext& ctx) {
    const EnumRegistry::Entries* entries = EnumRegistry::Find(type);
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (entries)
            for (const auto& [name, value] : *entries)
                if (name == s) return value;
        // The names are gathered only on the way to the failure, to list the valid choices in the
        // message.
        std::string known;
        if (entries)
            for (const auto& [name, value] : *entries) known += (known.empty() ? "" : ", ") + name;
        ctx.Fail("unknown value \"" + s + "\"" + (known.empty() ? "" : " (expected one of " + known + ")"));
    }
    const int v = ReadInt(j, ctx);
    if (entries) {
        for (const auto& e : *entries)
            if (e.second == v) return v;
        ctx.Fail("value " + std::to_string(v) + " is not one of the enum's values");
    }
    return v;
}

// Empty when the value has no name. If two names share a value, the one registered first is
// returned.
std::string EnumName(std::type_index type, int value) {
    if (const auto* entries = EnumRegistry::Find(type))
        for (const auto& [name, v] : *entries)
            if (v == value) return name;
    return {};
}

bool IsNull(const json& j) { return j.is_null(); }

size_t ReadArraySize(const json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array, found " + JsonTypeName(j));
    return j.size();
}

// No bounds check: i must be below the size ReadArraySize returned for the same array.
const json& ArrayElement(const json& j, size_t i) { return j[i]; }

void WriteEmptyArray(json& out) { out = json::array(); }

// The reference is good only until the next append, which may move the array's elements. Fill it
// before adding another.
json& AppendNull(json& out) {
    out.push_back(nullptr);
    return out.back();
}

void WriteNull(json& out) { out = nullptr; }
void WriteInt(int v, json& out) { out = v; }
void WriteString(const std::string& v, json& out) { out = v; }

void WriteEnum(std::type_index type, int value, json& out) {
    std::string n = EnumName(type, value);
    // A value without a name is written as its number rather than as an empty string.
    if (n.empty()) out = value;
    else out = std::move(n);
}

// Null and an empty string both mean no asset and give an empty path; only a path with text in it
// is checked by PathProblem.
std::string ReadAssetPath(const json& j, LoadContext& ctx) {
    if (j.is_null()) return {};
    if (!j.is_string()) ctx.Fail("expected an asset path, found " + JsonTypeName(j));
    const std::string& path = j.get_ref<const std::string&>();
    if (path.empty()) return {};
    if (std::string problem = AssetDatabase::PathProblem(path); !problem.empty()) ctx.Fail(problem);
    return path;
}

// The doubled braces make an object: the library reads a list of pairs that start with a string as
// keys and values, so 7 becomes {"instance": 7}.
void WriteInstance(int instanceId, json& out) { out = {{"instance", instanceId}}; }

void FailOutOfRange(const FieldRange& range, const json& j, LoadContext& ctx) {
    ctx.Fail(fmt::format("must be {}, found {}", range.Describe(), JsonShort(j)));
}

// Null queues nothing, so assign is never called and the field keeps the value it had. Anything
// else is checked only when the queue runs, including its shape.
void DeferRef(const json& j, LoadContext& ctx, const TypeInfo* componentType, bool isGameObject,
              Object* (*pick)(GameObject*), std::function<void(Object*)> assign) {
    if (j.is_null()) return;
    json copy = j;
    std::vector<std::string> where = ctx.path;
    // The closure owns copies of the JSON and the path, as both may have changed or gone by the
    // time it runs. The context is held by reference and must outlive the queue, and so must
    // whatever assign writes to.
    ctx.deferred.push_back([copy = std::move(copy), &ctx, componentType, isGameObject, pick,
                            assign = std::move(assign), where = std::move(where)]() {
        // Puts back the path the reference was read at, so a failure names that field and not
        // wherever the loader is by then.
        auto saved = ctx.path;
        ctx.path = where;
        Object* o = ResolveRef(copy, ctx, componentType, isGameObject, pick);
        ctx.path = saved;
        assign(o);
    });
}

// A missing registration is a mistake in the program and not in the data, so it throws logic_error
// instead of failing through a context.
const TypeInfo& RequireStructType(std::type_index type, const char* cppName) {
    const TypeInfo* t = TypeRegistry::Find(type);
    if (!t) throw std::logic_error(std::string("field type not registered for reflection: ") + cppName);
    return *t;
}

// Changes only the fields the JSON names, which lets a partial object override an already filled
// one; a key that matches no field is an error. The owner must point at an object of exactly the
// type described, since the field readers get it as a bare pointer.
void ReadStruct(const TypeInfo& type, void* owner, const json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object of " + type.name() + ", found " + JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        const FieldInfo* f = type.FindField(it.key());
        if (!f) ctx.Fail("unknown field of " + type.name());
        f->read(owner, it.value(), ctx);
    }
}

void CopyStruct(const TypeInfo& type, void* dst, const void* src, const CloneMap& map) {
    type.ForEachField([&](const FieldInfo& f) { f.copy(dst, src, map); });
}

void WriteStruct(const TypeInfo& type, const void* owner, json& out) {
    out = json::object();
    // Indexing with a new name adds a null member, and the field's writer then fills it in place.
    type.ForEachField([&](const FieldInfo& f) { f.write(owner, out[f.name]); });
}

// Finds the object by path within the load or as an asset template, then lets pick choose the
// object or component the field wants from it. If both keys are present, "ref" wins and "asset" is
// ignored.
Object* ResolveRef(const json& j, LoadContext& ctx, const TypeInfo* componentType, bool isGameObject,
                   const std::function<Object*(GameObject*)>& pick) {
    GameObject* go = nullptr;
    if (j.is_object() && j.contains("ref")) {
        if (!j["ref"].is_string()) ctx.Fail("\"ref\" must be a path string");
        const std::string path = j["ref"].get<std::string>();
        go = ctx.FindByPath(path);
        if (!go) ctx.Fail("no object at path \"" + path + "\"");
    } else if (j.is_object() && j.contains("asset")) {
        if (!j["asset"].is_string()) ctx.Fail("\"asset\" must be a path string");
        const std::string path = j["asset"].get<std::string>();
        if (std::string problem = AssetDatabase::PathProblem(path); !problem.empty()) ctx.Fail(problem);
        go = AssetDatabase::Get().LoadTemplate(path);
    } else {
        ctx.Fail("expected {\"ref\": path}, {\"asset\": path} or null, found " + JsonTypeName(j));
    }
    Object* o = pick(go);
    if (!o) {
        const std::string want = isGameObject ? "object" : (componentType ? componentType->name() : "component");
        ctx.Fail("object \"" + go->name() + "\" has no " + want);
    }
    return o;
}

}  // namespace detail

// ---- numbers, text, flags --------------------------------------------------------------------

void FieldTraits<bool>::Read(bool& v, const json& j, LoadContext& ctx) {
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number_integer()) v = j.get<int>() != 0;
    else ctx.Fail("expected true or false, found " + detail::JsonTypeName(j));
}
void FieldTraits<bool>::Write(const bool& v, json& out) { out = v; }

void FieldTraits<int>::Read(int& v, const json& j, LoadContext& ctx) { v = detail::ReadInt(j, ctx); }
void FieldTraits<int>::Write(const int& v, json& out) { out = v; }

void FieldTraits<float>::Read(float& v, const json& j, LoadContext& ctx) { v = detail::ReadFloat(j, ctx); }
void FieldTraits<float>::Write(const float& v, json& out) { out = v; }

// No range check, unlike the float reader: the JSON number is already held as a double or converts
// to one.
void FieldTraits<double>::Read(double& v, const json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number, found " + detail::JsonTypeName(j));
    v = j.get<double>();
}
void FieldTraits<double>::Write(const double& v, json& out) { out = v; }

void FieldTraits<std::string>::Read(std::string& v, const json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a string, found " + detail::JsonTypeName(j));
    v = j.get<std::string>();
}
void FieldTraits<std::string>::Write(const std::string& v, json& out) { out = v; }

// A brace list of plain numbers becomes a JSON array, the form ReadVecN takes back.
void FieldTraits<Vec2>::Write(const Vec2& v, json& out) { out = {v.x, v.y}; }
void FieldTraits<Vec3>::Write(const Vec3& v, json& out) { out = {v.x, v.y, v.z}; }
void FieldTraits<Vec4>::Write(const Vec4& v, json& out) { out = {v.x, v.y, v.z, v.w}; }
void FieldTraits<Color>::Write(const Color& v, json& out) { out = {v.r, v.g, v.b, v.a}; }

// ---- vectors, rotations, colours -------------------------------------------------------------

static Vec4 ReadVecN(const json& j, LoadContext& ctx, int n, const char* names) {
    // Components the object form leaves out stay 0: {"y": 2} read with "xyz" gives (0, 2, 0). The
    // array form must have exactly n entries.
    Vec4 v{0.0f};
    if (j.is_array()) {
        if (static_cast<int>(j.size()) != n) ctx.Fail("expected " + std::to_string(n) + " numbers, found " + std::to_string(j.size()));
        for (int i = 0; i < n; ++i) {
            LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
            v[i] = detail::ReadFloat(j[i], ctx);
        }
        return v;
    }
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const char* at = k.size() == 1 ? std::strchr(names, k[0]) : nullptr;
            // The offset test is needed because strchr also finds the terminating null: a key made
            // of one null character would match at offset n, past the last component.
            if (!at || at - names >= n) ctx.Fail("unknown component \"" + k + "\"");
            LoadContext::Scope s(ctx, k);
            v[static_cast<int>(at - names)] = detail::ReadFloat(it.value(), ctx);
        }
        return v;
    }
    ctx.Fail("expected an array of " + std::to_string(n) + " numbers, found " + detail::JsonTypeName(j));
}

void FieldTraits<Vec2>::Read(Vec2& v, const json& j, LoadContext& ctx) { v = Vec2(ReadVecN(j, ctx, 2, "xy")); }
void FieldTraits<Vec3>::Read(Vec3& v, const json& j, LoadContext& ctx) { v = Vec3(ReadVecN(j, ctx, 3, "xyz")); }
void FieldTraits<Vec4>::Read(Vec4& v, const json& j, LoadContext& ctx) { v = ReadVecN(j, ctx, 4, "xyzw"); }

// A rotation is three Euler angles in degrees, not four quaternion components; an array of four
// fails the length check.
void FieldTraits<Quat>::Read(Quat& v, const json& j, LoadContext& ctx) {
    v = math::Euler(Vec3(ReadVecN(j, ctx, 3, "xyz")));
}
void FieldTraits<Quat>::Write(const Quat& v, json& out) {
    // Angles come back in [0, 360), so a turn of -90 about Y is written as about 270. The text may
    // differ from what was read while the rotation is the same.
    const Vec3 e = math::ToEuler(v);
    out = {e.x, e.y, e.z};
}

static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void FieldTraits<Color>::Read(Color& v, const json& j, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            // Steps over the digit pairs at 1, 3, 5 and, with nine characters, 7. The length test
            // above ensures that each pair is complete. "#ff8000" gives 255, 128 and 0, so (1,
            // 0.502, 0), and alpha keeps its 1.
            for (size_t i = 1, k = 0; i + 1 < s.size() + 1 && i < s.size(); i += 2, ++k) {
                const int hi = Hex(s[i]), lo = Hex(s[i + 1]);
                if (hi < 0 || lo < 0) { ok = false; break; }
                c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            // Assigned only once every digit has been read, so a bad one leaves v untouched and
            // falls through to the same message as a wrong length.
            if (ok) { v = {c[0], c[1], c[2], c[3]}; return; }
        }
        ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
    }
    if (j.is_array() && j.size() == 3) {
        // Three numbers get an alpha of 1 and then take the same path as four, so [1, 0, 0] is
        // opaque red.
        const Vec4 c = ReadVecN(json::array({j[0], j[1], j[2], 1.0}), ctx, 4, "rgba");
        v = {c.x, c.y, c.z, c.w};
        return;
    }
    const Vec4 c = ReadVecN(j, ctx, 4, "rgba");
    v = {c.x, c.y, c.z, c.w};
}

}  // namespace engine
