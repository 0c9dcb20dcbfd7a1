/*
 * Settles what a session begins with: the scene to load, the preferences the run works on and the
 * level row to play. Session calls ReplayProgress right after opening the store, ResolveStartScene
 * once the build list is loaded, KeepProgressInMemory before the managers wake, and one of the two
 * level functions after that. A refused option leaves as engine::DataError, which LoadStartScene
 * prints and turns into exit status 1.
 */
#include "app/SceneStart.h"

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


std::string ResolveStartScene(const Options& options) {
    const std::vector<std::string>& list = engine::Engine::Get().scenes().buildList();
    // front() needs a non-empty list; LoadStartScene refuses an empty one before it calls here.
    if (options.scene.empty()) return list.front();
    int index = -1;
    const std::string& s = options.scene;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), index);
    // Only text that is a number to its last character counts as an index: "2" picks the third
    // scene, "2b" stops early and is looked up as a name, and "-1" parses but fails the range
    // check.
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

void KeepProgressInMemory() {
    using K = managers::PrefsKeys;
    engine::PrefsStore& disk = engine::Prefs::Instance();
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, int>> ints;
    // Values are copied out before Reset swaps the store, and a key that is absent stays absent
    // rather than turning into an empty value.
    for (const char* key : {K::kUserData, K::kCorruptUserData})
        if (disk.HasKey(key)) strings.emplace_back(key, disk.GetString(key));
    for (const char* key : {K::kSound, K::kVibration})
        if (disk.HasKey(key)) ints.emplace_back(key, disk.GetInt(key));
    engine::Prefs::Reset();
    engine::PrefsStore& memory = engine::Prefs::Instance();
    for (const auto& [k, v] : strings) memory.SetString(k, v);
    for (const auto& [k, v] : ints) memory.SetInt(k, v);
}

void ReplayProgress(const std::optional<std::string>& record) {
    using K = managers::PrefsKeys;
    engine::PrefsStore& disk = engine::Prefs::Instance();
    std::vector<std::pair<std::string, int>> ints;
    // Sound and vibration still come from the current store; only the progress record is replaced.
    for (const char* key : {K::kSound, K::kVibration})
        if (disk.HasKey(key)) ints.emplace_back(key, disk.GetInt(key));
    engine::Prefs::Reset();
    engine::PrefsStore& memory = engine::Prefs::Instance();
    if (record) memory.SetString(K::kUserData, *record);
    for (const auto& [k, v] : ints) memory.SetInt(k, v);
}

void ApplyLevelOverride(int level) {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    if (!data) throw engine::DataError("--level", "", "needs the DataManager and none woke");
    const int rows = static_cast<int>(data->rawLevels().size());
    // Rows count from 0 here, so a table of 10 rows takes 0 to 9.
    if (level < 0 || level >= rows)
        throw engine::DataError(data->levelConfigJson, "--level " + std::to_string(level),
                                "the level table has rows 0.." + std::to_string(rows - 1));
    data->PlayLevelRow(level);
}

void ApplyPreviewLevel(int level) {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    if (!data) throw engine::DataError("--preview-level", "", "needs the DataManager and none woke");
    const int rows = static_cast<int>(data->rawLevels().size());
    if (level < 1 || level > rows)
        throw engine::DataError(data->levelConfigJson, "--preview-level " + std::to_string(level),
                                "the level table has levels 1-" + std::to_string(rows) + " (level 1 is its first row)");
    // Levels count from 1 but rows from 0: level 3 plays row 2.
    data->PlayLevelRow(level - 1);
}

}  // namespace rookmarch::app
