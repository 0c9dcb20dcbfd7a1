/*
 * Loads, copies and writes the wiring from a scene object to a component method, and makes the
 * call. Read resolves the component and method names against the type registry, so a misspelt name
 * fails the load. Invoke looks everything up again on each call, because the target is a weak
 * reference and its components are known only then. It therefore keeps no pointers between calls.
 */
#include "engine/core/MethodBinding.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

namespace engine {

bool MethodBinding::Invoke() const {
    GameObject* go = target.Get();
    if (!go) {
        Log::Warn("binding to {}.{}: the target object is gone", component, method);
        return false;
    }
    const TypeInfo* type = TypeRegistry::Find(component);
    if (!type) {
        Log::Warn("binding on '{}': unknown component type \"{}\"", go->name(), component);
        return false;
    }
    // The first component that is of the named type, or derived from it, decides the outcome: if
    // it lacks the method the call fails, and later components are not tried.
    for (const auto& c : go->components()) {
        const Component& held = *c;
        // typeid on a reference gives the object's own type, so the method is looked up on the
        // derived type rather than on the one the binding names.
        const TypeInfo* ct = TypeRegistry::Find(typeid(held));
        if (!ct || !ct->IsA(*type)) continue;
        const MethodInfo* m = ct->FindMethod(method);
        if (!m) {
            Log::Warn("binding on '{}': {} has no method \"{}\"", go->name(), component, method);
            return false;
        }
        // The loop ends with this call, so no iterator is used after the method has run. True
        // means the method was called and says nothing of what it did.
        m->invoke(c.get(), arg);
        return true;
    }
    Log::Warn("binding: '{}' has no {}", go->name(), component);
    return false;
}

namespace {
void ReadArg(MethodArg& a, const nlohmann::json& j, LoadContext& ctx) {
    // Integers are tested before numbers because is_number holds for both: 2 is kept as an int,
    // 2.5 as a float. A boolean, array or object is refused.
    if (j.is_null()) a = std::monostate{};
    else if (j.is_number_integer()) a = detail::ReadInt(j, ctx);
    else if (j.is_number()) a = detail::ReadFloat(j, ctx);
    else if (j.is_string()) a = j.get<std::string>();
    else ctx.Fail("a binding argument is a number, a string or null");
}
}  // namespace

void FieldTraits<MethodBinding>::Read(MethodBinding& b, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a binding {\"target\", \"component\", \"method\"}, found " + detail::JsonTypeName(j));
    // Starts from an empty binding, so a key left out does not keep its earlier value, as a field
    // left out of ReadStruct's input would.
    b = MethodBinding{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        if (it.key() == "target") FieldTraits<Ref<GameObject>>::Read(b.target, it.value(), ctx);
        else if (it.key() == "component") FieldTraits<std::string>::Read(b.component, it.value(), ctx);
        else if (it.key() == "method") FieldTraits<std::string>::Read(b.method, it.value(), ctx);
        else if (it.key() == "arg") ReadArg(b.arg, it.value(), ctx);
        else ctx.Fail("unknown binding field");
    }
    // Check what can be checked now; the target itself resolves once the whole file is read.
    const TypeInfo* type = TypeRegistry::Find(b.component);
    if (!type) {
        LoadContext::Scope s(ctx, "component");
        ctx.Fail("unknown component type \"" + b.component + "\"");
    }
    const MethodInfo* m = type->FindMethod(b.method);
    if (!m) {
        LoadContext::Scope s(ctx, "method");
        ctx.Fail(b.component + " has no method \"" + b.method + "\"");
    }
}

void FieldTraits<MethodBinding>::Copy(MethodBinding& dst, const MethodBinding& src, const CloneMap& map) {
    dst.component = src.component;
    dst.method = src.method;
    dst.arg = src.arg;
    // The target alone goes through CopyField with the clone map, as it is the one member that
    // refers to another object.
    CopyField(dst.target, src.target, map);
}

void FieldTraits<MethodBinding>::Write(const MethodBinding& b, nlohmann::json& out) {
    out = nlohmann::json::object();
    FieldTraits<Ref<GameObject>>::Write(b.target, out["target"]);
    out["component"] = b.component;
    out["method"] = b.method;
}

}  // namespace engine
