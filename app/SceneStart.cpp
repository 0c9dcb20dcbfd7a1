#include "app/SceneStart.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "game/data/DataManager.h"
#include "game/data/PrefsKeys.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace rookmarch::app {

namespace {
constexpr const char* kLongLived = "templates/managers/long_lived.json";
}

std::string ResolveStartScene(const Options& options) {
    const std::vector<std::string>& list = engine::Engine::Get().scenes().buildList();
    if (options.scene.empty()) return list.front();
    int index = -1;
    const std::string& s = options.scene;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), index);
    if (ec == std::errc() && end == s.data() + s.size()) {
        if (index < 0 || index >= static_cast<int>(list.size()))
            throw engine::DataError("scenes/build.json", "--scene " + s,
                                    "build index outside the list of " + std::to_string(list.size()) + " scenes");
        return list[static_cast<size_t>(index)];
    }
    if (engine::Engine::Get().scenes().BuildIndexOf(s) < 0)
        throw engine::DataError("scenes/build.json", "--scene " + s, "no scene of that name in the build list");
    return s;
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

void KeepProgressInMemory() {
    using K = managers::PrefsKeys;
    engine::PrefsStore& disk = engine::Prefs::Instance();
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, int>> ints;
    for (const char* key : {K::kUserData, K::kCorruptUserData})
        if (disk.HasKey(key)) strings.emplace_back(key, disk.GetString(key));
    for (const char* key : {K::kSound, K::kVibration})
        if (disk.HasKey(key)) ints.emplace_back(key, disk.GetInt(key));
    engine::Prefs::Reset();
    engine::PrefsStore& memory = engine::Prefs::Instance();
    for (const auto& [k, v] : strings) memory.SetString(k, v);
    for (const auto& [k, v] : ints) memory.SetInt(k, v);
}

void ApplyLevelOverride(int level) {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    if (!data) throw engine::DataError(kLongLived, "", "--level needs the DataManager and none woke");
    const int rows = static_cast<int>(data->rawLevels().size());
    if (level < 0 || level >= rows)
        throw engine::DataError(data->levelConfigJson, "--level " + std::to_string(level),
                                "the level table has rows 0.." + std::to_string(rows - 1));
    data->userData().CurrentLevel = level;
    data->userData().CurrentBonusLevel = -1;
}

}  // namespace rookmarch::app
