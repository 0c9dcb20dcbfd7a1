#pragma once

#include "engine/core/Reflect.h"

#include <string>

namespace engine {
class GameObject;
}

namespace rookmarch::util {

// A template named by asset path ("templates/modules/castle_small.json"). Loaded on first use,
// not when the configuration loads, so one missing template fails only the part that needs it.
struct TemplateRef {
    std::string path;

    bool empty() const { return path.empty(); }
    // The template's root object, or null when no path is set. A missing or bad template file
    // throws engine::DataError naming it.
    engine::GameObject* Get() const;
};

}  // namespace rookmarch::util

// Stored as the path string, or null for none.
template <>
struct engine::FieldTraits<rookmarch::util::TemplateRef, void> {
    static void Read(rookmarch::util::TemplateRef& v, const nlohmann::json& j, LoadContext& ctx);
    static void Write(const rookmarch::util::TemplateRef& v, nlohmann::json& out);
};
