// The progress record: the "USER_DATA" text of the prefs store read by the data manager, as at
// every start. What the game then saves must read back as the same record, and a text that could
// not be read whole must be kept.

#include "FuzzSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "game/data/DataManager.h"
#include "game/data/PrefsKeys.h"
#include "game/data/UserDataJson.h"

#include <memory>

using rookmarch::managers::DataManager;
using rookmarch::managers::PrefsKeys;

namespace {

DataManager* Manager() {
    // Dormant in a scene of its own: no Awake, so no tables and no registration.
    static std::unique_ptr<engine::Scene> scene;
    static DataManager* manager = nullptr;
    if (!manager) {
        scene = std::make_unique<engine::Scene>("fuzz-record", -1, engine::Scene::Kind::Prototypes);
        manager = engine::GameObject::CreateIn(*scene, "DataManager")->AddComponent<DataManager>();
    }
    return manager;
}

bool KeptAside(const engine::PrefsStore& prefs, const std::string& text) {
    for (int i = 1; i < 64; ++i) {
        const std::string key = i == 1 ? std::string(PrefsKeys::kCorruptUserData)
                                       : std::string(PrefsKeys::kCorruptUserData) + "_" + std::to_string(i);
        if (prefs.HasKey(key) && prefs.GetString(key) == text) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    engine::Prefs::Reset();
    engine::PrefsStore& prefs = engine::Prefs::Instance();
    // The store holds UTF-8 only (its file is JSON), so nothing else can ever reach the reader.
    if (!prefs.SetString(PrefsKeys::kUserData, text)) return 0;

    DataManager* manager = Manager();
    manager->LoadUserData();

    using namespace rookmarch::managers;
    if (!text.empty() && !UserDataFromJson(text).problem.empty() && !KeptAside(prefs, text))
        fuzz::Broken("an unreadable record was not kept aside");
    const std::string saved = UserDataToJson(manager->userData());
    const UserDataReadResult again = UserDataFromJson(saved);
    if (!again.problem.empty()) fuzz::Broken("the record the game saves does not read back");
    if (!(again.data == manager->userData())) fuzz::Broken("the record the game saves reads back different");
    return 0;
}
