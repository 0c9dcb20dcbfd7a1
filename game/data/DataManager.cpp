/*
 * Holds the player's progress, the level tables and the combat and upgrade numbers drawn from
 * them. Awake reads the tables first and the progress record after them; later lookups clamp the
 * recorded level to the loaded rows. Methods that change progress edit userData_ in memory and
 * write the whole record back through SaveUserData, except AdvanceLevel, which leaves the write to
 * its callers. Gold and stat changes are also announced through callbacks. Sound and vibration
 * flags bypass the record and live under their own prefs keys.
 */
#include "game/data/DataManager.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/data/GameConfig.h"
#include "game/data/LevelTables.h"
#include "game/data/PrefsKeys.h"
#include "game/data/Saturate.h"
#include "game/data/StatFormulas.h"
#include "game/data/UserDataJson.h"
#include "game/services/AnalyticsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace rookmarch::managers {

engine::Ref<DataManager> DataManager::Instance;

namespace {

// Null while no analytics manager is registered, so callers test the result before pushing an
// event.
AnalyticsManager* Analytics() { return AnalyticsManager::Instance.Get(); }

// Where a record that could not be read is kept: the key already holding this very text (the
// same bad record met at an earlier start), else the first free one. Kept texts are never replaced.
std::string CorruptKeyFor(const engine::PrefsStore& prefs, const std::string& text, bool& alreadyKept) {
    // The first key has no number and the next ones end in _2, _3 and so on. The search ends at a
    // free key or at one with equal text, so restarting with the same bad record does not pile up
    // copies.
    for (int i = 1;; ++i) {
        const std::string key = i == 1 ? std::string(PrefsKeys::kCorruptUserData)
                                       : fmt::format("{}_{}", PrefsKeys::kCorruptUserData, i);
        alreadyKept = prefs.HasKey(key);
        if (!alreadyKept || prefs.GetString(key) == text) return key;
    }
}

}  // namespace

void DataManager::Awake() {
    // Tables first: a manager whose tables cannot be read must not become the registered one,
    // and it must not have touched the progress record.
    LoadLevelConfig();
    LoadLevelBossConfig();
    // The first manager to get this far stays registered; a later one loads its own data but does
    // not replace it.
    if (!Instance) Instance = this;
    // The object outlives scene changes, so progress and tables are not reloaded with each scene.
    engine::DontDestroyOnLoad(gameObject());
    engine::Time::SetTargetFrameRate(60);
    LoadUserData();
    runtimeData_ = RuntimeData{};
}

void DataManager::OnDestroy() {
    // A manager that was not the registered one must leave the reference alone when it goes.
    if (Instance == this) Instance.Reset();
}

// ---- progress record ---------------------------------------------------------------------------

void DataManager::LoadUserData() {
    engine::PrefsStore& prefs = engine::Prefs::Instance();
    const std::string text = prefs.GetString(PrefsKeys::kUserData);
    // Empty text counts as a new player, not as a damaged record, so nothing is set aside.
    if (text.empty()) {
        userData_ = UserData{};
        return;
    }
    UserDataReadResult read = UserDataFromJson(text);
    // Taken even when a problem was reported, so the values that could be read survive.
    userData_ = read.data;
    if (read.problem.empty()) return;
    // Keep the text the player's progress came from; the next save replaces "USER_DATA".
    bool alreadyKept = false;
    const std::string key = CorruptKeyFor(prefs, text, alreadyKept);
    if (!alreadyKept) prefs.SetString(key, text);
    engine::Log::Warn("progress record \"{}\" in {}: {}; unreadable values start afresh, the stored text is kept "
                      "under \"{}\"",
                      PrefsKeys::kUserData, prefs.IsPersistent() ? prefs.FilePath().string() : std::string("the prefs store"),
                      read.problem, key);
}

void DataManager::SaveUserData() {
    engine::Prefs::Instance().SetString(PrefsKeys::kUserData, UserDataToJson(userData_));
    ++userDataSaves_;
}

void DataManager::AddGold(int _gold) {
    // A negative amount spends gold. The sum saturates at the int limits instead of wrapping
    // around.
    userData_.Gold = SaturatingAdd(userData_.Gold, _gold);
    UpdateGoldCallback.Invoke(userData_.Gold);
    SaveUserData();
}

// Steps the progress in memory and returns whether anything changed. A level number divisible by 3
// opens a bonus level first: from level 2 the step gives level 3 with bonus 0, the next step only
// resets the bonus to -1, and the one after gives level 4. On the last row with no bonus pending
// it returns false.
bool DataManager::AdvanceLevel() {
    if (userData_.CurrentBonusLevel == -1) {
        if (userData_.CurrentLevel >= static_cast<int>(rawLevels_.size()) - 1) return false;  // the last level stays
        userData_.CurrentLevel = SaturatingAdd(userData_.CurrentLevel, 1);
        if (userData_.CurrentLevel % 3 == 0) userData_.CurrentBonusLevel = 0;
        if (AnalyticsManager* a = Analytics()) a->PushLevelMapProperty(userData_.CurrentLevel);
    } else {
        userData_.CurrentBonusLevel = -1;
    }
    return true;
}

void DataManager::TryUpLevel() {
    if (AdvanceLevel()) SaveUserData();
}

void DataManager::CollectReward(bool isWin, int gold) {
    // The result is ignored because the gold is due even when the last level stays, and so the
    // save below is unconditional.
    if (isWin) AdvanceLevel();
    userData_.Gold = SaturatingAdd(userData_.Gold, gold);
    // One write for the whole payout: a crash cannot leave the level advanced and the gold unpaid.
    SaveUserData();
    // Listeners run after the write, so what they are told is already stored.
    UpdateGoldCallback.Invoke(userData_.Gold);
}

bool DataManager::AddKey() {
    const bool counted = userData_.CurrentKeys < kMaxKeys;
    // A negative count in the record is treated as 0, so the first key makes it 1.
    if (counted) userData_.CurrentKeys = std::max(userData_.CurrentKeys, 0) + 1;
    SaveUserData();
    return counted;
}

bool DataManager::SpendKey() {
    if (userData_.CurrentKeys <= 0) return false;
    userData_.CurrentKeys -= 1;
    SaveUserData();
    return true;
}

void DataManager::SetKeys(int count) {
    userData_.CurrentKeys = std::clamp(count, 0, kMaxKeys);
    SaveUserData();
}

void DataManager::FinishTutorial() {
    userData_.tut = false;
    SaveUserData();
}

// Jumps straight to a table row and drops any pending bonus level. Replaying the current row keeps
// its remaining garrison and boss armor. A row outside the table throws before anything is
// changed.
void DataManager::PlayLevelRow(int level) {
    const int rows = static_cast<int>(rawLevels_.size());
    if (level < 0 || level >= rows)
        throw engine::DataError(levelConfigJson, fmt::format("row {}", level),
                                fmt::format("the level table has rows 0..{}", rows - 1));
    // What the castle of the level left behind belongs to that level only.
    if (userData_.CurrentLevel != level) {
        userData_.CurrentCountEnemies = 0;
        userData_.CurrentBossArmor = 0;
    }
    userData_.CurrentLevel = level;
    userData_.CurrentBonusLevel = -1;
    SaveUserData();
}

int DataManager::GetCurrentEnemiesCount() {
    // Zero stands for "not taken from the table yet". The first request stores the garrison size,
    // and later ones return what SetCurrentEnemiesCount left, so a castle fight resumes where it
    // stopped. Storing 0 makes the next request start from the table again.
    if (userData_.CurrentCountEnemies == 0) {
        // front() is valid here because the lookup throws rather than return an empty list.
        const int count = GetCurrentLevelBossConfig().front().sum_crept;
        // A row without its garrison size (-1 when absent) must not reach the record.
        if (count < 0) {
            const int level = CurrentLevelIndex();
            // The grouped table no longer knows row positions, so the ungrouped rows are searched
            // for the index the message names.
            const auto row = std::find_if(rawLevelBoss_.begin(), rawLevelBoss_.end(),
                                          [&](const LevelBossConfig& r) { return r.level == level; });
            throw engine::DataError(levelBossConfigJson, fmt::format("[{}].sum_crept", row - rawLevelBoss_.begin()),
                                    fmt::format("the castle garrison of level {} is {}; it must be 0 or more", level,
                                                count));
        }
        userData_.CurrentCountEnemies = count;
        SaveUserData();
    }
    return userData_.CurrentCountEnemies;
}

void DataManager::SetCurrentEnemiesCount(int count) {
    userData_.CurrentCountEnemies = std::max(0, count);
    SaveUserData();
}

int DataManager::GetCurrentBossArmor(int maxArmor) {
    // Zero means unset here as well: the first call stores maxArmor, and later calls return the
    // stored remainder whatever maxArmor they pass.
    if (userData_.CurrentBossArmor != 0) return userData_.CurrentBossArmor;
    userData_.CurrentBossArmor = std::max(0, maxArmor);
    SaveUserData();
    return userData_.CurrentBossArmor;
}

void DataManager::SetCurrentBossArmor(int armor) {
    userData_.CurrentBossArmor = std::max(0, armor);
    SaveUserData();
}

// ---- settings flags ----------------------------------------------------------------------------

bool DataManager::IsOn(const char* key) const { return engine::Prefs::Instance().GetInt(key, 1) == 1; }

// A flag that was never stored reads as 1, so the first turn switches it off.
void DataManager::TurnFlag(const char* key) { engine::Prefs::Instance().SetInt(key, IsOn(key) ? 0 : 1); }

void DataManager::TurnSound() { TurnFlag(PrefsKeys::kSound); }
bool DataManager::IsOnSound() const { return IsOn(PrefsKeys::kSound); }
void DataManager::TurnVibration() { TurnFlag(PrefsKeys::kVibration); }
bool DataManager::IsOnVibration() const { return IsOn(PrefsKeys::kVibration); }

// ---- level tables ------------------------------------------------------------------------------

void DataManager::LoadLevelConfig() {
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    // Rows stay in a local until the checks have passed; a throw leaves the members as they were.
    std::vector<LevelConfig> rows = ReadLevelTable(db.ReadText(levelConfigJson), levelConfigJson);
    // Every level index needs a row; without one no level can be played at all.
    if (rows.empty()) throw engine::DataError(levelConfigJson, "", "the level table has no rows");
    // A bad row refuses the start, not the level it belongs to: met there, it would stop the
    // player mid-game on a scene that cannot be built.
    if (gameConfig)
        CheckLevelTable(rows, gameConfig->modules.size(), gameConfig->moduleCastles.size(), levelConfigJson);
    // Must come before the move below, which takes the rows away.
    levelConfigs_ = ModuleLists(rows);
    rawLevels_ = std::move(rows);
}

void DataManager::LoadLevelBossConfig() {
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    std::vector<LevelBossConfig> rows = ReadLevelBossTable(db.ReadText(levelBossConfigJson), levelBossConfigJson);
    // Grouped before the move for the same reason as the level rows.
    levelBossConfigs_ = GroupByLevel(rows);
    rawLevelBoss_ = std::move(rows);
}

// Clamps for lookup and leaves the record itself unchanged: with 10 rows, a recorded level of 12
// gives 9 and -1 gives 0.
int DataManager::CurrentLevelIndex() const {
    const int count = static_cast<int>(rawLevels_.size());
    if (count == 0) throw engine::DataError(levelConfigJson, "", "the level table is not loaded or has no rows");
    // A record from a longer table plays the last level; a negative one (edited by hand) the first.
    return std::clamp(userData_.CurrentLevel, 0, count - 1);
}

const std::vector<int>& DataManager::GetCurrentLevelConfig() const {
    // The index is bounded by rawLevels_, so levelConfigs_ must keep one entry per raw row in the
    // same order.
    return levelConfigs_[static_cast<size_t>(CurrentLevelIndex())];
}

const LevelConfig& DataManager::GetCurrentRawLevelConfig() const {
    return rawLevels_[static_cast<size_t>(CurrentLevelIndex())];
}

const std::vector<LevelBossConfig>& DataManager::GetCurrentLevelBossConfig() const {
    const int level = CurrentLevelIndex();
    // Boss rows are found by their level number, not by their position in the table.
    const auto it = levelBossConfigs_.find(level);
    if (it == levelBossConfigs_.end() || it->second.empty())
        throw engine::DataError(levelBossConfigJson, "",
                                fmt::format("level {} has no boss rows (every level index needs a row with "
                                            "\"level\": {})",
                                            level, level));
    return it->second;
}

// ---- combat numbers ----------------------------------------------------------------------------

int DataManager::GetAttackHero() const { return stats::AttackHero(userData_.Attack); }
int DataManager::GetDefendHero() const { return stats::DefendHero(userData_.Defend); }
// Enemy and boss numbers depend on the level passed in alone, while the hero's come from the
// upgrade levels in the record.
int DataManager::GetAttackEnemies(int lv) { return stats::AttackEnemies(lv); }
int DataManager::GetDefendEnemies(int lv) { return stats::DefendEnemies(lv); }
int DataManager::GetAttackBoss(int lv) { return stats::AttackBoss(lv); }
int DataManager::GetDefendBoss(int lv) { return stats::DefendBoss(lv); }

// ---- upgrades ----------------------------------------------------------------------------------

bool DataManager::CanUpgradeAtk() const { return userData_.Gold >= userData_.AttackRequired; }
bool DataManager::CanUpgradeDefend() const { return userData_.Gold >= userData_.DefendRequired; }
bool DataManager::CanUpgradeGold() const { return userData_.Gold >= userData_.GoldRequired; }

bool DataManager::UpgradeAttack(bool free) { return Upgrade(UpgradeKind::Attack, free); }
bool DataManager::UpgradeDefend(bool free) { return Upgrade(UpgradeKind::Defend, free); }
bool DataManager::UpgradeGold(bool free) { return Upgrade(UpgradeKind::Gold, free); }

// One body serves all three upgrades: the switch points level, price and equipment at the matching
// fields, and the steps after it work through those pointers.
bool DataManager::Upgrade(UpgradeKind kind, bool free) {
    UserData& u = userData_;
    int* level = nullptr;
    int* price = nullptr;
    // Stays null for Gold, which has no item. For the others the level before the increase
    // decides: going from 5 to 6 moves to the next item, going from 6 to 7 does not, and the index
    // stops at the last prefab.
    int* equipment = nullptr;
    size_t equipmentCount = 0;
    int maxLevel = std::numeric_limits<int>::max();
    const char* paidName = nullptr;
    const char* freeName = nullptr;
    switch (kind) {
        case UpgradeKind::Attack:
            level = &u.Attack, price = &u.AttackRequired, equipment = &u.SwordIndex;
            // Without a config the count is 0, which leaves the item index untouched while level
            // and price still rise.
            equipmentCount = gameConfig ? gameConfig->swordPrefabs.size() : 0;
            paidName = "out_upgrade_attack", freeName = "upgrade_attack";
            break;
        case UpgradeKind::Defend:
            level = &u.Defend, price = &u.DefendRequired, equipment = &u.ShieldIndex;
            equipmentCount = gameConfig ? gameConfig->shieldPrefabs.size() : 0;
            paidName = "out_upgrade_defense", freeName = "upgrade_defense";
            break;
        case UpgradeKind::Gold:
            level = &u.GoldIncrease, price = &u.GoldRequired;
            maxLevel = kMaxGoldIncrease;  // so the reward of a won run stays countable
            paidName = "out_upgrade_gold", freeName = "upgrade_gold";
            break;
    }
    // Tells whether an item index is set, the shield's for Defend and the sword's for the other
    // two kinds. It does not tell whether the purchase went through.
    const auto result = [&] { return kind == UpgradeKind::Defend ? u.ShieldIndex >= 0 : u.SwordIndex >= 0; };

    // A paid upgrade the player cannot afford leaves before any field changes; a free one skips
    // the price test.
    if (u.Gold < *price && !free) return result();

    if (free) {
        if (AnalyticsManager* a = Analytics())
            a->PushEventOpenAds(u.CurrentLevel, AnalyticsManager::Parameter::Int(freeName, 1));
    } else {
        // The price before this upgrade raises it, used for both the charge and the event.
        const int paid = *price;
        AddGold(-paid);
        if (AnalyticsManager* a = Analytics())
            a->PushEventGold(u.CurrentLevel, AnalyticsManager::Parameter::Int(paidName, paid));
    }

    // A new item every five upgrades, counting from the first; an empty list shows none.
    if (equipment && *level % 5 == 0 && equipmentCount > 0)
        *equipment = std::min(SaturatingAdd(*equipment, 1), static_cast<int>(equipmentCount) - 1);

    *level = std::min(SaturatingAdd(*level, 1), maxLevel);
    *price = SaturatingAdd(*price, kUpgradePriceStep);

    // Fired once the new level is in place, so listeners that ask for the hero's numbers get the
    // raised ones. A Gold upgrade changes neither attack nor defence.
    if (kind != UpgradeKind::Gold) UpdateStatCallback.Invoke();
    SaveUserData();
    return result();
}

}  // namespace rookmarch::managers

using rookmarch::managers::DataManager;

ENGINE_REGISTER_COMPONENT(DataManager, "rookmarch.managers.DataManager", engine::Behaviour) {
    // May be left unset: the module check at load is then skipped and upgrades hand out no items.
    t.Field("gameConfig", &DataManager::gameConfig);
    t.Field("levelConfigJson", &DataManager::levelConfigJson);
    t.Field("levelBossConfigJson", &DataManager::levelBossConfigJson);
    t.Method("TurnSound", &DataManager::TurnSound);
    t.Method("TurnVibration", &DataManager::TurnVibration);
    t.Method("SaveUserData", &DataManager::SaveUserData);
}
