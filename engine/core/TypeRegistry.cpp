/*
 * Keeps one process-wide set of tables that map a name or a C++ type to its TypeInfo, and an enum
 * type to its value names. Registration fills a TypeInfo through Add; lookups and field walks then
 * read it. A type knows its base by type index, so each step up an inheritance chain is a fresh
 * lookup in the same tables.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/Component.h"

#include <map>
#include <stdexcept>
#include <unordered_map>

namespace engine {
namespace {
struct Tables {
    // Owns the TypeInfos; std::less<> lets a string_view be looked up without building a string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::type_index, EnumRegistry::Entries> enums;
};
// Function-local so registration from static initialisers of any file is safe.
Tables& T() {
    static Tables t;
    return t;
}
}  // namespace

// Resolved at each call, so a base may be registered after its derived types. An unregistered base
// gives null and ends the chain there.
const TypeInfo* TypeInfo::base() const { return hasBase_ ? TypeRegistry::Find(base_) : nullptr; }

// Compares addresses, which works because Add keeps one TypeInfo per C++ type. A type counts as
// its own kind.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}

std::unique_ptr<Component> TypeInfo::Create() const {
    if (!create_) throw std::logic_error("type '" + name_ + "' cannot be created (abstract or not a component)");
    return create_();
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // Nearest type first: a derived field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->base())
        for (const auto& f : t->fields_)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (const auto& m : t->methods_)
            if (m.name == n) return &m;
    return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    // Base fields first, so a derived type's defaults apply on top.
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base()) chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& f : (*it)->fields_) fn(f);
}

std::string TypeInfo::FindMissingRequired(const void* owner) const {
    std::string found;
    ForEachField([&](const FieldInfo& f) {
        // ForEachField cannot be stopped early, so a non-empty `found` turns the remaining calls
        // into no-ops.
        if (!found.empty() || !f.check) return;
        std::string inner;
        if (f.check(owner, inner)) return;
        found = f.name;
        // An inner "btn" under "atkUpgrade" gives "atkUpgrade.btn"; an inner "[2]" is joined
        // without the dot.
        if (!inner.empty()) found += (inner[0] == '[' ? "" : ".") + inner;
    });
    return found;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index cppType) {
    auto& t = T();
    // A C++ type added again gets its existing entry back, and the new name is ignored.
    if (auto it = t.byType.find(cppType); it != t.byType.end()) return *it->second;
    if (t.byName.count(name)) throw std::logic_error("type name registered twice: " + name);
    auto info = std::make_unique<TypeInfo>(name, cppType);
    // Taken before the move below; the TypeInfo stays where it is on the heap, so byType can keep
    // this pointer.
    TypeInfo* raw = info.get();
    t.byName.emplace(std::move(name), std::move(info));
    t.byType.emplace(cppType, raw);
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& t = T();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index cppType) {
    auto& t = T();
    auto it = t.byType.find(cppType);
    return it == t.byType.end() ? nullptr : it->second;
}

const TypeInfo& TypeRegistry::Of(const Component& c) {
    // typeid of the reference gives the object's dynamic type, so a registered base class does not
    // stand in for it.
    const TypeInfo* info = Find(typeid(c));
    if (!info) throw std::logic_error(std::string("component type not registered: ") + typeid(c).name());
    return *info;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, i] : T().byName) out.push_back(i.get());
    return out;
}

// Adding the same enum type again replaces its entries.
void EnumRegistry::Add(std::type_index type, Entries entries) { T().enums[type] = std::move(entries); }

const EnumRegistry::Entries* EnumRegistry::Find(std::type_index type) {
    auto& e = T().enums;
    auto it = e.find(type);
    return it == e.end() ? nullptr : &it->second;
}

}  // namespace engine
