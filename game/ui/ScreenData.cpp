/*
 * Turns a screen's broken set-up into one exception that says where in the scene the faulty object
 * sits.
 */
#include "game/ui/ScreenData.h"

#include "engine/core/Component.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace rookmarch::ui {

void FailScreenData(const engine::Component& screen, const std::string& field, const std::string& problem) {
    std::string path;
    // Climbs from the object to the root, putting each name in front: "Chest" becomes
    // "Canvas/Chest". The first name gets no slash.
    for (const engine::Transform* t = screen.transform(); t; t = t->parent())
        path = t->gameObject()->name() + (path.empty() ? "" : "/" + path);
    const engine::Scene* scene = screen.gameObject()->scene();
    const std::string file = scene ? "scenes/" + scene->name() + ".json" : "scene";
    throw engine::DataError(file, path + ": " + screen.Type().name() + "." + field, problem);
}

}  // namespace rookmarch::ui
