// The track half of the gameplay manager: laying the modules, the key, and the two progress measures.

#include "game/gameplay/GameplayManager.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "game/characters/Controller.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/data/LevelTables.h"
#include "game/gameplay/ICastleArea.h"
#include "game/gameplay/IRunScreens.h"
#include "game/gameplay/TileMap.h"


#include <algorithm>
#include <cmath>

namespace rookmarch::managers {

namespace {

constexpr float kTrackStartZ = -50.0f;
constexpr float kFirstModuleGap = 8.25f;
constexpr int kKeyChancePercent = 20;

}  // namespace

void GameplayManager::SpawnMap() {
    DataManager& data = *DataManager::Instance.Get();
    const util::GameConfig& config = *data.gameConfig;
    const std::vector<int>& ids = data.GetCurrentLevelConfig();
    const int row = data.CurrentLevelIndex();
    const int n = static_cast<int>(ids.size());
    // Check every id and template before placing anything, so a bad row leaves no half track.
    CheckLevelRow(data.GetCurrentRawLevelConfig(), row, config.modules.size(), config.moduleCastles.size(),
                  data.levelConfigJson);
    std::vector<engine::GameObject*> templates;
    templates.reserve(ids.size());
    for (int i = 0; i < n; ++i) {
        const bool castle = i == n - 1;
        const std::vector<util::TemplateRef>& list = castle ? config.moduleCastles : config.modules;
        const util::TemplateRef& ref = list[static_cast<size_t>(ids[static_cast<size_t>(i)])];
        engine::GameObject* tpl = ref.Get();
        if (!tpl || !tpl->GetComponent<controller::TileMap>())
            throw engine::DataError(ref.path, "components",
                                    "a track module needs a rookmarch.controller.TileMap on its root");
        if (castle) {
            const ICastleArea* area = tpl->GetComponentInChildren<ICastleArea>(true);
            if (!area)
                throw engine::DataError(ref.path, "components",
                                        "a castle module needs a rookmarch.controller.CastleArea on one of its objects");
            area->CheckData(ref.path);
        }
        templates.push_back(tpl);
    }

    float z = kTrackStartZ;
    const controller::TileMap* previous = nullptr;
    for (engine::GameObject* tpl : templates) {
        engine::GameObject* copy = engine::Instantiate(tpl, transform());
        controller::TileMap* module = copy->GetComponent<controller::TileMap>();
        z += previous ? previous->length + module->length : module->length + kFirstModuleGap;
        copy->transform()->SetPosition({0.0f, 0.0f, z});
        modules_.push_back(module);
        if (module->keyPosition) keyPositions_.push_back(module->keyPosition);
        previous = module;
    }
    // The modules were made at the origin and moved into place; the first capsule moves come
    // before the next physics step, so the world must see them where they are now, or a recruit
    // standing where a later module's boost gate was made would start the run boosting.
    engine::Physics::SyncTransforms();
    SpawnKeys();
}

void GameplayManager::SpawnKeys() {
    // The draw is made whether or not the track has a key spot.
    if (engine::Random::Range(0, 100) >= kKeyChancePercent) return;
    if (keyPositions_.empty()) return;
    const int index = engine::Random::Range(0, static_cast<int>(keyPositions_.size()));
    engine::Transform* spot = keyPositions_[static_cast<size_t>(index)].Get();
    if (!spot) return;
    engine::GameObject* key = DataManager::Instance->gameConfig->keyPrefab.Get();
    if (!key) return;
    engine::Instantiate(key, spot->position(), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void GameplayManager::CheckCurrentPoint(float zCharacter) {
    const int count = static_cast<int>(modules_.size());
    if (currentPoint_ >= count - 1) return;
    if (zCharacter >= modules_[static_cast<size_t>(currentPoint_ + 1)]->GetMinZ())
        currentPoint_ = std::min(currentPoint_ + 1, count - 1);
}

void GameplayManager::UpdateGameProcess() {
    if (mode != Mode::Run || playersList.empty()) return;
    engine::Transform* foot = castleArea ? castleArea->DownPosition() : nullptr;
    if (!foot) return;  // the castle has not registered (a track still being assembled, a tool scene)
    const float d = std::fabs(playersList.front()->transform()->position().z - foot->position().z);
    maxDistance_ = std::max(maxDistance_, d);
    const float fill = maxDistance_ > 0.0f ? 1.0f - d / maxDistance_ : 1.0f;
    // The display never gives back fill it showed; neither does the value the screens read here.
    process_ = std::max(process_, fill);
    if (IRunScreens* screens = IRunScreens::Current()) screens->UpdateProcess(fill);
}

}  // namespace rookmarch::managers
