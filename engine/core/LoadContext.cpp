/*
 * Turns the field path kept while a file is read into error text, and finishes the work that has
 * to wait for the whole tree. ResolveDeferred runs the postponed steps, which may look objects up
 * by path, and CheckRequired comes after it because it judges resolved values.
 */
#include "engine/core/LoadContext.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Scene.h"

namespace engine {

std::string LoadContext::Place() const {
    std::string s;
    for (const auto& p : path) {
        // A list index joins without a dot: "components", "[1]", "btn" gives "components[1].btn".
        // Empty parts leave no trace.
        if (!s.empty() && !p.empty() && p[0] != '[') s += '.';
        s += p;
    }
    return s;
}

GameObject* LoadContext::FindByPath(const std::string& objectPath) const {
    if (scene) {
        const size_t slash = objectPath.find('/');
        const std::string first = objectPath.substr(0, slash);
        for (GameObject* r : scene->GetRootGameObjects()) {
            // Roots may share a name: when the rest of the path is not below this one, the search
            // goes on with the next.
            if (r->name() != first) continue;
            if (slash == std::string::npos) return r;
            Transform* t = r->transform()->Find(objectPath.substr(slash + 1));
            if (t) return t->gameObject();
        }
        return nullptr;
    }
    if (!root) return nullptr;
    if (objectPath.empty() || objectPath == ".") return root;
    Transform* t = root->transform()->Find(objectPath);
    return t ? t->gameObject() : nullptr;
}

void LoadContext::ResolveDeferred() {
    // Resolving may not add more, but be safe with an index loop.
    for (size_t i = 0; i < deferred.size(); ++i) deferred[i]();
    deferred.clear();
}

void LoadContext::CheckRequired() const {
    for (const auto& [component, place] : components) {
        const TypeInfo* type = TypeRegistry::Find(typeid(*component));
        if (!type) continue;
        const std::string missing = type->FindMissingRequired(component);
        if (!missing.empty())
            throw DataError(file, place + (missing[0] == '[' ? "" : ".") + missing,
                            "not set; " + type->name() + " cannot work without it");
    }
}

}  // namespace engine
