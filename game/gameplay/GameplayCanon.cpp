// The cannon-mode half of the gameplay manager: waves of walkers in rows of three.

#include "game/gameplay/GameplayManager.h"

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "game/characters/Controller.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/effects/ObjectPool.h"

#include <algorithm>
#include <fmt/format.h>

#include <cmath>
#include <string>

namespace rookmarch::managers {

namespace {
// Distance along world z between one row of a wave and the row behind it.
constexpr float kRowSpacing = 1.5f;
constexpr int kLanes = 3;
// A smaller wave spawns nobody, but still uses up its turn.
constexpr int kSmallestWave = 2;
}  // namespace

// Awake calls this in cannon mode, so bad scene data stops the start. It throws at the first
// problem found, naming the field and, for list entries, the index.
void GameplayManager::CheckCanonData() const {
    const std::string file = "scenes/" + gameObject()->scene()->name() + ".json";
    // NaN needs the isfinite test: it compares false with everything, so it would pass the check
    // for negatives.
    if (!std::isfinite(timeTurn) || timeTurn < 0.0f)
        throw engine::DataError(file, "GameplayManager.timeTurn",
                                fmt::format("seconds between two waves must be 0 or more, is {}", timeTurn));
    for (size_t i = 0; i < enemiesCanonMode.size(); ++i) {
        const int n = enemiesCanonMode[i];
        if (n < 0 || n > kMaxCanonWave)
            throw engine::DataError(file, "GameplayManager.enemiesCanonMode[" + std::to_string(i) + "]",
                                    std::to_string(n) + " walkers is outside 0.." + std::to_string(kMaxCanonWave));
    }
    if (enemiesPos.empty())
        throw engine::DataError(file, "GameplayManager.enemiesPos", "a cannon scene needs at least one wave anchor");
    // The walkers' template, so a bad one stops the start instead of the first wave.
    const DataManager* data = DataManager::Instance.Get();
    const util::GameConfig* config = data ? data->gameConfig.get() : nullptr;
    if (!config) throw engine::DataError(file, "DataManager", "a cannon scene needs the DataManager and its configuration");
    const engine::GameObject* walker = config->enemyPrefab.Get();
    if (!walker) throw engine::DataError(util::GameConfig::kDefaultPath, "enemyPrefab", "no enemy template");
    // Both components are looked up on the template itself, since the spawning code later asks the
    // copy for them in the same way.
    if (!walker->GetComponent<Stridewell::Controller>() || !walker->GetComponent<engine::CharacterController>())
        throw engine::DataError(config->enemyPrefab.path, "components",
                                "a walker needs a fighter controller and an engine.CharacterController");
    for (size_t i = 0; i < enemiesPos.size(); ++i) {
        const engine::Transform* anchor = enemiesPos[i].Get();
        const std::string place = "GameplayManager.enemiesPos[" + std::to_string(i) + "]";
        if (!anchor) throw engine::DataError(file, place, "names no object");
        // Children beyond the third are allowed and stay unused, because the lane index is taken
        // modulo kLanes.
        if (anchor->childCount() < kLanes)
            throw engine::DataError(file, place, "wave anchor '" + anchor->gameObject()->name() + "' needs three lane children");
    }
}

// Spawns at most one wave per call, however long the frame was. The countdown stops at zero and
// restarts from the full timeTurn, so time overshot by a long frame is not carried into the next
// wave.
void GameplayManager::UpdateCanonMode() {
    // The countdown also stands still while the menu is open, so the first wave comes a full
    // timeTurn after play begins.
    if (MainMenu || EndGame) return;
    _timeTurn = std::max(0.0f, _timeTurn - engine::Time::deltaTime());
    if (_timeTurn > 0.0f) return;
    // Once the waves are used up the timer stays at zero, and every later frame ends here.
    if (canonIndex_ >= static_cast<int>(enemiesCanonMode.size())) return;
    if (enemiesPos.empty())
        throw engine::DataError("scene " + gameObject()->scene()->name(), "GameplayManager.enemiesPos",
                                "a cannon scene needs at least one wave anchor");
    // Drawn once per wave, so all its walkers start from the same anchor.
    engine::Transform* anchor =
        enemiesPos[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(enemiesPos.size())))].Get();
    const int n = enemiesCanonMode[static_cast<size_t>(canonIndex_)];
    if (anchor && n >= kSmallestWave) {
        if (anchor->childCount() < kLanes)
            throw engine::DataError("scene " + gameObject()->scene()->name(), "GameplayManager.enemiesPos",
                                    "wave anchor '" + anchor->gameObject()->name() + "' needs three lane children");
        // Fills the lanes left to right in child order, then starts a new row: walker 4 gets lane
        // 1 in row 1, which is 1.5 behind that lane's child. A wave of 7 makes rows of 3, 3 and 1.
        for (int i = 0; i < n; ++i) {
            const engine::Vec3 pos = anchor->GetChild(i % kLanes)->position() +
                                     engine::Vec3(0.0f, 0.0f, -kRowSpacing * static_cast<float>(i / kLanes));
            // Takes the walker stored last, and copies the template only when no live one is left
            // under this key.
            Stridewell::Controller* enemy = ObjectPool::Get<Stridewell::Controller>("Enemy");
            if (!enemy) {
                engine::GameObject* tpl = DataManager::Instance->gameConfig->enemyPrefab.Get();
                if (!tpl) throw engine::DataError(util::GameConfig::kDefaultPath, "enemyPrefab", "no enemy template");
                // Checked before copying, so a bad template leaves no half-made walker behind.
                if (!tpl->GetComponent<Stridewell::Controller>())
                    throw engine::DataError(util::GameConfig::kDefaultPath, "enemyPrefab",
                                            "the enemy template has no Controller");
                enemy = engine::Instantiate(tpl, transform())->GetComponent<Stridewell::Controller>();
                enemy->state = Stridewell::State::CanonMode;
            }
            engine::CharacterController* capsule = enemy->GetComponent<engine::CharacterController>();
            // The capsule is off while the position is written, so it takes no part in the jump
            // from the old place to the new one.
            if (capsule) capsule->SetEnabled(false);
            enemy->transform()->SetPosition(pos);
            if (capsule) capsule->SetEnabled(true);
            // Comes after the placing, so a walker that was stored inactive does not become active
            // at its old position.
            enemy->gameObject()->SetActive(true);
        }
    }
    // Reached by empty waves too, so a 0 in the list works as a pause. With timeTurn 5 and waves
    // 3, 0, 6, walkers appear after about 5 and 15 seconds of play.
    _timeTurn = timeTurn;
    ++canonIndex_;
}

}  // namespace rookmarch::managers
