/*
 * Resolves a template path through the asset database at the moment of use.
 */
#include "game/data/TemplateRef.h"

#include "engine/core/AssetDatabase.h"

namespace rookmarch::util {

engine::GameObject* TemplateRef::Get() const {
    if (path.empty()) return nullptr;
    return engine::AssetDatabase::Get().LoadTemplate(path);
}

}  // namespace rookmarch::util
