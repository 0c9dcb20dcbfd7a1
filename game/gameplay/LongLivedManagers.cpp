#include "game/gameplay/LongLivedManagers.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <nlohmann/json.hpp>

namespace rookmarch::managers {

namespace {
constexpr const char* kLongLived = "templates/managers/long_lived.json";
}

std::optional<std::string> BringLongLivedManagers() {
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    const nlohmann::json& doc = db.LoadJson(kLongLived);
    const auto it = doc.find("templates");
    if (it == doc.end() || !it->is_array()) throw engine::DataError(kLongLived, "templates", "expected an array of template paths");
    engine::SceneManager& scenes = engine::Engine::Get().scenes();
    // The managers wake in a scene of their own and move to the persistent set from there.
    if (!scenes.activeScene()) scenes.CreateEmptyScene("startup");
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& path = (*it)[i];
        if (!path.is_string()) throw engine::DataError(kLongLived, "templates[" + std::to_string(i) + "]", "expected a path");
        engine::GameObject* manager = engine::Instantiate(db.LoadTemplate(path.get<std::string>()));
        // A manager that failed to wake (a bad table, say) recorded why; the start stops there.
        if (auto error = engine::Engine::Get().TakeDataError()) return error;
        engine::DontDestroyOnLoad(manager);
    }
    return std::nullopt;
}

}  // namespace rookmarch::managers
