#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace engine {

class Component;
class Object;
struct LoadContext;
class CloneMap;

// The argument an animation event or a UI binding passes to a named method.
using MethodArg = std::variant<std::monostate, int, float, std::string>;

struct FieldInfo {
    std::string name;
    // The component cannot work without it: a file that leaves it out, sets it to null or lists a
    // null in it fails to load, naming the field (a screen missing a widget it drives).
    bool required = false;
    std::function<void(void* owner, const nlohmann::json& value, LoadContext& ctx)> read;
    std::function<void(void* dst, const void* src, const CloneMap& map)> copy;
    std::function<void(const void* owner, nlohmann::json& out)> write;
    // Set for a field marked Required: false with the part that is missing ("" for the field
    // itself, "[2]" or "btn" inside it) when the loaded value leaves it unset.
    std::function<bool(const void* owner, std::string& missing)> check;
};

struct MethodInfo {
    std::string name;
    // Which kind of argument it takes: 0 none, 1 int, 2 float, 3 string.
    int argKind = 0;
    std::function<void(void* owner, const MethodArg& arg)> invoke;
};

// A reflected type: a component or a plain data struct. One list of fields serves the loader,
// Instantiate and error messages alike.
class TypeInfo {
public:
    TypeInfo(std::string name, std::type_index cppType) : name_(std::move(name)), cppType_(cppType) {}

    const std::string& name() const { return name_; }
    std::type_index cppType() const { return cppType_; }
    const TypeInfo* base() const;
    bool IsComponent() const { return static_cast<bool>(create_); }
    bool IsA(const TypeInfo& other) const;

    std::unique_ptr<Component> Create() const;

    // Own fields and methods, then the base's.
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
    // The path of the first required field the object leaves unset ("atkUpgrade.btn"), or "".
    std::string FindMissingRequired(const void* owner) const;
    const std::vector<FieldInfo>& ownFields() const { return fields_; }
    const std::vector<MethodInfo>& ownMethods() const { return methods_; }

    void AddField(FieldInfo f) { fields_.push_back(std::move(f)); }
    // Marks the field added last as required: the file must set it (not to null), and once loaded
    // its value must be set (`check`).
    void RequireLastField(std::function<bool(const void*, std::string&)> check = {}) {
        if (fields_.empty()) return;
        fields_.back().required = true;
        fields_.back().check = std::move(check);
    }
    void AddMethod(MethodInfo m) { methods_.push_back(std::move(m)); }
    void SetFactory(std::function<std::unique_ptr<Component>()> f) { create_ = std::move(f); }
    void SetBase(std::type_index base) { base_ = base; hasBase_ = true; }

private:
    std::string name_;
    std::type_index cppType_;
    std::type_index base_ = typeid(void);
    bool hasBase_ = false;
    std::function<std::unique_ptr<Component>()> create_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
};

class TypeRegistry {
public:
    static TypeInfo& Add(std::string name, std::type_index cppType);
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index cppType);
    static const TypeInfo& Of(const Component& c);  // throws for an unregistered type
    static std::vector<const TypeInfo*> All();
};

// Names of enum values for fields that read "Attack_2" as well as 3.
class EnumRegistry {
public:
    using Entries = std::vector<std::pair<std::string, int>>;
    static void Add(std::type_index type, Entries entries);
    static const Entries* Find(std::type_index type);
};

}  // namespace engine
