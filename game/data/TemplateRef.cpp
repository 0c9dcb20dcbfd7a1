/*
 * Resolves a stored template path to its root object and converts the path to and from JSON.
 * Reading checks the path but loads nothing; Get asks the asset database on each call and keeps no
 * pointer.
 */
#include "game/data/TemplateRef.h"

#include "engine/core/AssetDatabase.h"

#include <nlohmann/json.hpp>

namespace rookmarch::util {

engine::GameObject* TemplateRef::Get() const {
    if (path.empty()) return nullptr;
    return engine::AssetDatabase::Get().LoadTemplate(path);
}

}  // namespace rookmarch::util

void engine::FieldTraits<rookmarch::util::TemplateRef, void>::Read(rookmarch::util::TemplateRef& v,
                                                                   const nlohmann::json& j, LoadContext& ctx) {
    // Null clears the path, so reading over a reference that was already set unsets it.
    if (j.is_null()) {
        v.path.clear();
        return;
    }
    if (!j.is_string()) ctx.Fail("expected a template path, found " + detail::JsonTypeName(j));
    v.path = j.get<std::string>();
    // The template loads on first use; a path that can never name one is this file's error now.
    if (std::string problem = AssetDatabase::PathProblem(v.path); !problem.empty()) ctx.Fail(problem);
}

void engine::FieldTraits<rookmarch::util::TemplateRef, void>::Write(const rookmarch::util::TemplateRef& v,
                                                                    nlohmann::json& out) {
    // Null reads back as an empty path, so an unset reference survives a round trip.
    if (v.empty()) out = nullptr;
    else out = v.path;
}
