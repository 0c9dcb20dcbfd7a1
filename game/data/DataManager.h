#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ListenerList.h"
#include "engine/core/Ref.h"
#include "game/data/LevelConfig.h"
#include "game/data/RuntimeData.h"
#include "game/data/UserData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rookmarch::util {
class GameConfig;
}

namespace rookmarch::managers {

// The one long-lived manager: the progress record, the settings flags, the level tables, the
// combat numbers and the upgrades. Lives in the loading scene and survives every scene load.
class DataManager : public engine::Behaviour {
public:
    // The record and row types, also reachable as DataManager::UserData and so on.
    using UserData = managers::UserData;
    using RuntimeData = managers::RuntimeData;
    using LevelConfig = managers::LevelConfig;
    using LevelBossConfig = managers::LevelBossConfig;

    engine::ListenerList<int> UpdateGoldCallback;  // new balance, after every gold change
    engine::ListenerList<> UpdateStatCallback;     // after an attack or defence upgrade

    // The registered manager; the first one that wakes keeps the place.
    static engine::Ref<DataManager> Instance;

    // Scene data.
    std::shared_ptr<util::GameConfig> gameConfig;                 // "gameConfig.json"
    std::string levelConfigJson = "tables/levels.json";           // asset path of the level table
    std::string levelBossConfigJson = "tables/levels_boss.json";  // asset path of the boss-level table

    // Game code outside this manager reads the record here and changes it only through the named
    // operations below, each of which saves; the writable reference is for setting a record up
    // (tests, tools, a level tried for one run).
    UserData& userData() { return userData_; }
    const UserData& userData() const { return userData_; }
    const std::vector<std::vector<int>>& levelConfigs() const { return levelConfigs_; }
    const std::map<int, std::vector<LevelBossConfig>>& levelBossConfigs() const { return levelBossConfigs_; }
    const std::vector<LevelConfig>& rawLevels() const { return rawLevels_; }
    const std::vector<LevelBossConfig>& rawLevelBoss() const { return rawLevelBoss_; }
    RuntimeData& runtimeData() { return runtimeData_; }
    void SetRuntimeData(const RuntimeData& data) { runtimeData_ = data; }

    // Wake-up: reads both tables first (a bad table throws engine::DataError naming the file and
    // the row, and this manager is then not registered), then registers, keeps its object across
    // scene loads, sets 60 frames per second and loads the record.
    void Awake() override;
    void OnDestroy() override;

    // Progress record.
    void LoadUserData();
    void SaveUserData();
    // Writes of the record since this manager woke: each is a whole file written and synced.
    int userDataSaves() const { return userDataSaves_; }
    void AddGold(int _gold);
    void TryUpLevel();
    // The end-of-run reward collected: after a win the level advances as TryUpLevel does, then
    // `gold` is paid; the record is saved once for both, then UpdateGoldCallback hears the balance.
    void CollectReward(bool isWin, int gold);
    // A key picked up on the track: one more, at most kMaxKeys; saved either way. False when the
    // set was already full.
    bool AddKey();
    // A key spent on a chest box. False (and nothing saved) when none is held.
    bool SpendKey();
    // Keys set outright (a rewarded video on the chest), kept within 0..kMaxKeys.
    void SetKeys(int count);
    // The upgrade tutorial is over for good (done, or skipped past its level).
    void FinishTutorial();
    // A row played out of turn (--level, a balance session moving past a level it could not win):
    // `level` becomes the current level with no bonus pending, and a garrison or boss armor left
    // over from another level is dropped, so the row starts as its table says. Saved.
    // Throws engine::DataError for a row the level table lacks.
    void PlayLevelRow(int level);
    int GetCurrentEnemiesCount();
    void SetCurrentEnemiesCount(int count);
    int GetCurrentBossArmor(int maxArmor);
    void SetCurrentBossArmor(int armor);

    // Settings flags; absent means on.
    void TurnSound();
    bool IsOnSound() const;
    void TurnVibration();
    bool IsOnVibration() const;

    // Level tables. Throw engine::DataError for a bad table text.
    void LoadLevelConfig();
    void LoadLevelBossConfig();
    // Row of the current level: CurrentLevel, or the last row for a record past the end.
    int CurrentLevelIndex() const;
    const std::vector<int>& GetCurrentLevelConfig() const;
    const LevelConfig& GetCurrentRawLevelConfig() const;
    // Throws engine::DataError naming the level when the boss table has no rows for it.
    const std::vector<LevelBossConfig>& GetCurrentLevelBossConfig() const;

    // Combat numbers.
    int GetAttackHero() const;
    int GetDefendHero() const;
    static int GetAttackEnemies(int lv);
    static int GetDefendEnemies(int lv);
    static int GetAttackBoss(int lv);
    static int GetDefendBoss(int lv);

    // Upgrades; `free` when a rewarded video paid. Each returns whether the crowd has its
    // equipment (sword for attack and gold income, shield for defence).
    bool UpgradeAttack(bool free);
    bool UpgradeDefend(bool free);
    bool UpgradeGold(bool free);
    bool CanUpgradeAtk() const;
    bool CanUpgradeDefend() const;
    bool CanUpgradeGold() const;

private:
    enum class UpgradeKind { Attack, Defend, Gold };
    bool Upgrade(UpgradeKind kind, bool free);
    // TryUpLevel's change without its save; false when nothing changed (the last level stays).
    bool AdvanceLevel();
    void TurnFlag(const char* key);
    bool IsOn(const char* key) const;

    UserData userData_;
    std::vector<std::vector<int>> levelConfigs_;
    std::map<int, std::vector<LevelBossConfig>> levelBossConfigs_;
    std::vector<LevelConfig> rawLevels_;
    std::vector<LevelBossConfig> rawLevelBoss_;
    RuntimeData runtimeData_;
    int userDataSaves_ = 0;
};

}  // namespace rookmarch::managers
