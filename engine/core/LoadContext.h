#pragma once

#include "engine/core/DataError.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Object;
class Scene;

// State of one file being read: where we are (for error messages) and the references that can
// only be resolved once the whole object tree exists.
struct LoadContext {
    std::string file;
    std::vector<std::string> path;  // field path, outermost first
    GameObject* root = nullptr;     // paths in {"ref": ...} are relative to it
    Scene* scene = nullptr;         // in a scene file, paths start at a root object's name
    std::vector<std::function<void()>> deferred;
    // Components read from this file with the place of their entry, for the required-field check.
    std::vector<std::pair<Component*, std::string>> components;

    std::string Place() const;
    [[noreturn]] void Fail(const std::string& what) const { throw DataError(file, Place(), what); }

    struct Scope {
        Scope(LoadContext& c, std::string part) : ctx(c) { ctx.path.push_back(std::move(part)); }
        ~Scope() { ctx.path.pop_back(); }
        LoadContext& ctx;
    };

    // Finds an object by a '/'-separated path of names below the root ("" or "." is the root).
    GameObject* FindByPath(const std::string& objectPath) const;
    void ResolveDeferred();
    // Once references are resolved: a component that leaves a Required field unset fails here,
    // with the place of the field ("objects[3].components[1].atkUpgrade.btn").
    void CheckRequired() const;
};

// Source object -> its copy, for remapping references while instantiating.
class CloneMap {
public:
    void Add(const Object* source, Object* copy) { map_[source] = copy; }
    Object* Find(const Object* source) const {
        auto it = map_.find(source);
        return it == map_.end() ? nullptr : it->second;
    }
    void Clear() { map_.clear(); }

private:
    std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
