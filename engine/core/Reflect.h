#pragma once

#ifndef ENGINE_CONCAT
#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#endif

// Field traits and the registration macros every reflected type uses:
//
//   ENGINE_REGISTER_COMPONENT(game::Door, "game.Door", engine::Behaviour) {
//       t.Field("speed", &game::Door::speed, engine::FieldRange::Above(0));
//       t.Field("hinge", &game::Door::hinge).Required();
//       t.Method("Open", &game::Door::Open);
//   }
//   ENGINE_REGISTER_STRUCT(game::Settings, "game.Settings") { t.Field("gravity", &game::Settings::gravity); }
//   ENGINE_REGISTER_ENUM(game::State, {{"Idle", 0}, {"Run", 1}});

#include "engine/core/AssetDatabase.h"
#include "engine/core/Component.h"
#include "engine/core/FieldRange.h"
#include "engine/core/GameObject.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Math.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

namespace detail {
std::string JsonTypeName(const nlohmann::json& j);
float ReadFloat(const nlohmann::json& j, LoadContext& ctx);
int ReadInt(const nlohmann::json& j, LoadContext& ctx);
int ReadEnum(std::type_index type, const nlohmann::json& j, LoadContext& ctx);
std::string EnumName(std::type_index type, int value);
void ReadStruct(const TypeInfo& type, void* owner, const nlohmann::json& j, LoadContext& ctx);
void WriteStruct(const TypeInfo& type, const void* owner, nlohmann::json& out);
void CopyStruct(const TypeInfo& type, void* dst, const void* src, const CloneMap& map);
// What the templates below need of a JSON value, kept out of line so that this header needs only
// the library's forward declarations.
bool IsNull(const nlohmann::json& j);
size_t ReadArraySize(const nlohmann::json& j, LoadContext& ctx);  // fails unless j is an array
const nlohmann::json& ArrayElement(const nlohmann::json& j, size_t i);
void WriteEmptyArray(nlohmann::json& out);
nlohmann::json& AppendNull(nlohmann::json& out);  // the new last element of the array `out`
void WriteNull(nlohmann::json& out);
void WriteInt(int v, nlohmann::json& out);
void WriteString(const std::string& v, nlohmann::json& out);
void WriteEnum(std::type_index type, int value, nlohmann::json& out);
// The path of an asset field, "" for none; fails on anything but a string or a path that leaves the
// asset folder.
std::string ReadAssetPath(const nlohmann::json& j, LoadContext& ctx);
void WriteInstance(int instanceId, nlohmann::json& out);
[[noreturn]] void FailOutOfRange(const FieldRange& range, const nlohmann::json& j, LoadContext& ctx);
const TypeInfo& RequireStructType(std::type_index type, const char* cppName);
// Resolves {"ref": "path"} or {"asset": "path"} to an object; for a component type, the first
// component of that type on the object.
Object* ResolveRef(const nlohmann::json& j, LoadContext& ctx, const TypeInfo* componentType, bool isGameObject,
                   const std::function<Object*(GameObject*)>& pick);
// Resolves j once the whole tree exists (so forward references work) and hands the object to
// `assign`; null assigns nothing.
void DeferRef(const nlohmann::json& j, LoadContext& ctx, const TypeInfo* componentType, bool isGameObject,
              Object* (*pick)(GameObject*), std::function<void(Object*)> assign);
}  // namespace detail

// Each specialisation supplies Read and Write; Copy is optional, and CopyField falls back to
// assignment without it. Enable lets the enum and struct versions select themselves by a condition
// on T.
template <typename T, typename Enable = void>
struct FieldTraits;

// Default copy is assignment; refs and lists of refs remap.
template <typename T>
void CopyField(T& dst, const T& src, const CloneMap& map);

// Numbers, text, flags, vectors ([x, y, z] or {"x":..}), colours ([r, g, b, a] in 0..1 or
// "#rrggbb[aa]") and quaternions (written as Euler degrees).
#define ENGINE_DECLARE_FIELD_TRAITS(Type)                                  \
    template <> struct FieldTraits<Type> {                                 \
        static void Read(Type& v, const nlohmann::json& j, LoadContext& ctx); \
        static void Write(const Type& v, nlohmann::json& out);            \
    }
ENGINE_DECLARE_FIELD_TRAITS(bool);
ENGINE_DECLARE_FIELD_TRAITS(int);
ENGINE_DECLARE_FIELD_TRAITS(float);
ENGINE_DECLARE_FIELD_TRAITS(double);
ENGINE_DECLARE_FIELD_TRAITS(std::string);
ENGINE_DECLARE_FIELD_TRAITS(Vec2);
ENGINE_DECLARE_FIELD_TRAITS(Vec3);
ENGINE_DECLARE_FIELD_TRAITS(Vec4);
ENGINE_DECLARE_FIELD_TRAITS(Quat);
ENGINE_DECLARE_FIELD_TRAITS(Color);
#undef ENGINE_DECLARE_FIELD_TRAITS

// Enums: by name (when registered) or by number.
template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(E& v, const nlohmann::json& j, LoadContext& ctx) {
        v = static_cast<E>(detail::ReadEnum(typeid(E), j, ctx));
    }
    static void Write(const E& v, nlohmann::json& out) { detail::WriteEnum(typeid(E), static_cast<int>(v), out); }
};

// Lists
template <typename T>
struct FieldTraits<std::vector<T>> {
    static void Read(std::vector<T>& v, const nlohmann::json& j, LoadContext& ctx) {
        const size_t n = detail::ReadArraySize(j, ctx);
        v.clear();
        v.resize(n);
        for (size_t i = 0; i < n; ++i) {
            LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
            FieldTraits<T>::Read(v[i], detail::ArrayElement(j, i), ctx);
        }
    }
    static void Copy(std::vector<T>& dst, const std::vector<T>& src, const CloneMap& map) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) CopyField<T>(dst[i], src[i], map);
    }
    static void Write(const std::vector<T>& v, nlohmann::json& out) {
        detail::WriteEmptyArray(out);
        for (const T& e : v) FieldTraits<T>::Write(e, detail::AppendNull(out));
    }
};

// References to objects and components: {"ref": "Child/Path"} inside the file, {"asset": "templates/x.json"}
// for a template, or null.
template <typename T>
struct FieldTraits<Ref<T>> {
    static void Read(Ref<T>& v, const nlohmann::json& j, LoadContext& ctx) {
        v.Reset();
        constexpr bool isGo = std::is_same_v<T, GameObject>;
        const TypeInfo* ct = nullptr;
        if constexpr (!isGo) {
            if constexpr (!std::is_same_v<T, Transform>) ct = TypeRegistry::Find(typeid(T));
        }
        Ref<T>* target = &v;
        detail::DeferRef(
            j, ctx, ct, isGo,
            [](GameObject* go) -> Object* {
                if constexpr (isGo) return go;
                else if constexpr (std::is_same_v<T, Transform>) return go->transform();
                else return go->GetComponent<T>();
            },
            [target](Object* o) { *target = Ref<T>(static_cast<T*>(o)); });
    }
    static void Copy(Ref<T>& dst, const Ref<T>& src, const CloneMap& map) {
        T* s = src.Get();
        if (!s) { dst.Reset(); return; }
        if (Object* m = map.Find(s)) dst = Ref<T>(static_cast<T*>(m));
        else dst = src;
    }
    static void Write(const Ref<T>& v, nlohmann::json& out) {
        if (!v) detail::WriteNull(out);
        else detail::WriteInstance(v->GetInstanceID(), out);
    }
};

// Shared assets by path ("materials/red.json"); null or "" for none.
template <typename T>
struct FieldTraits<std::shared_ptr<T>> {
    static void Read(std::shared_ptr<T>& v, const nlohmann::json& j, LoadContext& ctx) {
        v.reset();
        const std::string path = detail::ReadAssetPath(j, ctx);
        if (path.empty()) return;
        try {
            v = AssetDatabase::Get().Load<T>(path);
        } catch (const DataError&) {
            throw;
        } catch (const std::exception& e) {
            ctx.Fail(e.what());
        }
    }
    static void Copy(std::shared_ptr<T>& dst, const std::shared_ptr<T>& src, const CloneMap&) { dst = src; }
    static void Write(const std::shared_ptr<T>& v, nlohmann::json& out) {
        std::string p = v ? AssetDatabase::Get().PathOf(v.get()) : std::string();
        if (p.empty()) detail::WriteNull(out);
        else detail::WriteString(p, out);
    }
};

// A method call wired in a scene: {"target": {"ref": "Path"}, "component": "type.Name", "method": "Name", "arg": 1}.
template <> struct FieldTraits<MethodBinding> {
    static void Read(MethodBinding& b, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(MethodBinding& dst, const MethodBinding& src, const CloneMap& map);
    static void Write(const MethodBinding& b, nlohmann::json& out);
};

// Plain data structs registered with ENGINE_REGISTER_STRUCT.
template <typename T, template <typename...> class Tmpl>
inline constexpr bool kIsSpecializationOf = false;
template <template <typename...> class Tmpl, typename... A>
inline constexpr bool kIsSpecializationOf<Tmpl<A...>, Tmpl> = true;

// Any class not excluded here takes the registered-struct path in FieldTraits and RequiredCheck,
// so a class type given traits of its own must be added to this list too.
template <typename T>
inline constexpr bool kIsPlainStruct =
    std::is_class_v<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, Vec2> &&
    !std::is_same_v<T, Vec3> && !std::is_same_v<T, Vec4> && !std::is_same_v<T, Quat> &&
    !std::is_same_v<T, Color> && !kIsSpecializationOf<T, std::vector> && !kIsSpecializationOf<T, Ref> &&
    !kIsSpecializationOf<T, std::shared_ptr> && !std::is_same_v<T, MethodBinding>;

template <typename T>
struct FieldTraits<T, std::enable_if_t<kIsPlainStruct<T>>> {
    static void Read(T& v, const nlohmann::json& j, LoadContext& ctx) {
        detail::ReadStruct(detail::RequireStructType(typeid(T), typeid(T).name()), &v, j, ctx);
    }
    // Whole, then field by field, so references inside the struct point into a copied tree and not
    // into the template it was copied from.
    static void Copy(T& dst, const T& src, const CloneMap& map) {
        // The assignment brings along members that are not registered as fields; the field pass
        // then remaps the references among those that are. In the opposite order the assignment
        // would put the template's references back.
        dst = src;
        detail::CopyStruct(detail::RequireStructType(typeid(T), typeid(T).name()), &dst, &src, map);
    }
    static void Write(const T& v, nlohmann::json& out) {
        detail::WriteStruct(detail::RequireStructType(typeid(T), typeid(T).name()), &v, out);
    }
};

template <typename T>
void CopyField(T& dst, const T& src, const CloneMap& map) {
    // Copy is detected at compile time. A Copy whose signature does not fit is not an error: the
    // type silently gets plain assignment, and refs inside it would keep pointing at the source's
    // targets.
    if constexpr (requires { FieldTraits<T>::Copy(dst, src, map); }) FieldTraits<T>::Copy(dst, src, map);
    else dst = src;
}

// What Required means for a field's type: a reference points somewhere, a list is not empty and
// holds no unset element, a binding has its target, a registered struct has its own required
// fields set. Other types are always set.
template <typename F>
struct RequiredCheck {
    // On false, `missing` holds the path below this field, or stays as passed in when the field
    // itself is the unset part, so callers pass an empty string.
    static bool IsSet(const F& v, std::string& missing) {
        if constexpr (kIsSpecializationOf<F, Ref>) {
            (void)missing;
            return static_cast<bool>(v);
        } else if constexpr (kIsSpecializationOf<F, std::vector>) {
            if (v.empty()) return false;
            for (size_t i = 0; i < v.size(); ++i) {
                std::string inner;
                if (!RequiredCheck<typename F::value_type>::IsSet(v[i], inner)) {
                    // The first unset element is reported. In element 2, an unset field hinge
                    // gives "[2].hinge", element 1 of an inner list gives "[2][1]", and an unset
                    // ref gives just "[2]".
                    missing = "[" + std::to_string(i) + "]" + (inner.empty() || inner[0] == '[' ? "" : ".") + inner;
                    return false;
                }
            }
            return true;
        } else if constexpr (kIsSpecializationOf<F, std::shared_ptr>) {
            (void)missing;
            return v != nullptr;
        } else if constexpr (std::is_same_v<F, MethodBinding>) {
            if (v.target) return true;
            missing = "target";
            return false;
        } else if constexpr (kIsPlainStruct<F>) {
            const TypeInfo* t = TypeRegistry::Find(typeid(F));
            // An unregistered struct has no required fields to look up, so it counts as set.
            if (!t) return true;
            missing = t->FindMissingRequired(&v);
            return missing.empty();
        } else {
            (void)v;
            (void)missing;
            return true;
        }
    }
};

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <typename C, typename F>
    TypeBuilder& Field(const char* name, F C::*member) {
        FieldInfo f = MakeField(name, member);
        f.read = [member](void* owner, const nlohmann::json& j, LoadContext& ctx) {
            FieldTraits<F>::Read(static_cast<T*>(owner)->*member, j, ctx);
        };
        info_.AddField(std::move(f));
        return *this;
    }

    // A number field that must lie in `range`; a value outside fails the load at this field and
    // leaves the member as it was.
    template <typename C, typename F>
        requires std::is_arithmetic_v<F>
    TypeBuilder& Field(const char* name, F C::*member, FieldRange range) {
        FieldInfo f = MakeField(name, member);
        f.read = [member, range](void* owner, const nlohmann::json& j, LoadContext& ctx) {
            F value{};
            FieldTraits<F>::Read(value, j, ctx);
            if (!range.Contains(static_cast<double>(value))) detail::FailOutOfRange(range, j, ctx);
            static_cast<T*>(owner)->*member = value;
        };
        info_.AddField(std::move(f));
        return *this;
    }

    // A field the component cannot work without (a widget a screen drives):
    // t.Field("rewardTxt", &EndGameScreen::rewardTxt).Required(). A file that leaves it out or sets
    // it to null fails to load, and so does one whose loaded value leaves it unset: a null
    // reference, an empty list, a binding without its target, a struct whose own required fields
    // are unset. The error names the file and the field path.
    TypeBuilder& Required() {
        // Takes over the check that MakeField stored, so this must follow a Field call and be used
        // once for it; a second call would hand over a moved-from function.
        info_.RequireLastField(std::move(lastCheck_));
        return *this;
    }

    template <typename C>
    TypeBuilder& Method(const char* name, void (C::*fn)()) {
        // The number beside the name tells which argument the method takes: 0 none, 1 int, 2
        // float, 3 string. An argument passed to this form is ignored.
        info_.AddMethod({name, 0, [fn](void* o, const MethodArg&) { (static_cast<T*>(o)->*fn)(); }});
        return *this;
    }
    template <typename C>
    TypeBuilder& Method(const char* name, void (C::*fn)(int)) {
        info_.AddMethod({name, 1, [fn](void* o, const MethodArg& a) { (static_cast<T*>(o)->*fn)(ArgInt(a)); }});
        return *this;
    }
    template <typename C>
    TypeBuilder& Method(const char* name, void (C::*fn)(float)) {
        info_.AddMethod({name, 2, [fn](void* o, const MethodArg& a) { (static_cast<T*>(o)->*fn)(ArgFloat(a)); }});
        return *this;
    }
    template <typename C>
    TypeBuilder& Method(const char* name, void (C::*fn)(const std::string&)) {
        // ArgString returns a temporary that lives until the call ends, so the method must copy
        // the text to keep it.
        info_.AddMethod({name, 3, [fn](void* o, const MethodArg& a) { (static_cast<T*>(o)->*fn)(ArgString(a)); }});
        return *this;
    }

    TypeInfo& info() { return info_; }

private:
    // Name, copy and write; the caller supplies the read.
    template <typename C, typename F>
    FieldInfo MakeField(const char* name, F C::*member) {
        // Held for a possible Required(); the next Field overwrites it, so only the latest field's
        // check is available.
        lastCheck_ = [member](const void* owner, std::string& missing) {
            return RequiredCheck<F>::IsSet(static_cast<const T*>(owner)->*member, missing);
        };
        FieldInfo f;
        f.name = name;
        f.copy = [member](void* dst, const void* src, const CloneMap& map) {
            CopyField<F>(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, map);
        };
        f.write = [member](const void* owner, nlohmann::json& out) {
            FieldTraits<F>::Write(static_cast<const T*>(owner)->*member, out);
        };
        return f;
    }
    // Converts between the two number kinds, so an argument of 2.9 calls an int method with 2.
    // Anything that is not a number gives 0.
    static int ArgInt(const MethodArg& a) {
        if (auto* i = std::get_if<int>(&a)) return *i;
        if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
        return 0;
    }
    static float ArgFloat(const MethodArg& a) {
        if (auto* f = std::get_if<float>(&a)) return *f;
        if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
        return 0.0f;
    }
    // Numbers are not turned into text: an argument of 5 reaches a string method as "".
    static std::string ArgString(const MethodArg& a) {
        if (auto* s = std::get_if<std::string>(&a)) return *s;
        return {};
    }
    TypeInfo& info_;
    std::function<bool(const void*, std::string&)> lastCheck_;
};

template <typename T, typename Base>
void RegisterComponentType(const char* name, void (*fields)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(std::is_base_of_v<Base, T>);
    TypeInfo& info = TypeRegistry::Add(name, typeid(T));
    // A type named as its own base is a root; calling SetBase for it would make it its own parent.
    if constexpr (!std::is_same_v<T, Base>) info.SetBase(typeid(Base));
    // Abstract types and types without a default constructor get no factory, but stay registered
    // so that derived types can name them as their base.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.SetFactory([] { return WithFrameCalls(std::unique_ptr<T>(new T())); });
    TypeBuilder<T> b(info);
    fields(b);
}

template <typename T>
void RegisterStructType(const char* name, void (*fields)(TypeBuilder<T>&)) {
    TypeInfo& info = TypeRegistry::Add(name, typeid(T));
    TypeBuilder<T> b(info);
    fields(b);
}

}  // namespace engine


// The function is declared first so that the flag's initialiser can take its address, and the last
// line opens its definition, for which the caller's braces become the body. The flag exists only
// to run the registration at startup. The names contain the line number, so two registrations
// cannot share a source line.
#define ENGINE_REGISTER_COMPONENT(Type, Name, Base)                                                   \
    static void ENGINE_CONCAT(engineFields_, __LINE__)(::engine::TypeBuilder<Type> & t);             \
    static const bool ENGINE_CONCAT(engineRegistered_, __LINE__) =                                   \
        (::engine::RegisterComponentType<Type, Base>(Name, &ENGINE_CONCAT(engineFields_, __LINE__)), \
         true);                                                                                      \
    static void ENGINE_CONCAT(engineFields_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Type> & t)

// A struct gets no base and no factory: ReadStruct fills an instance that its owner already holds.
#define ENGINE_REGISTER_STRUCT(Type, Name)                                                               \
    static void ENGINE_CONCAT(engineFields_, __LINE__)(::engine::TypeBuilder<Type> & t);                \
    static const bool ENGINE_CONCAT(engineRegistered_, __LINE__) =                                      \
        (::engine::RegisterStructType<Type>(Name, &ENGINE_CONCAT(engineFields_, __LINE__)), true);      \
    static void ENGINE_CONCAT(engineFields_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Type> & t)

// Variadic because the braced entries contain commas, which would otherwise split them into
// several macro arguments. Lookups compare values as int, so the enum's values must fit one.
#define ENGINE_REGISTER_ENUM(Type, ...)                                                    \
    static const bool ENGINE_CONCAT(engineEnum_, __LINE__) =                               \
        (::engine::EnumRegistry::Add(typeid(Type), ::engine::EnumRegistry::Entries __VA_ARGS__), true)
