#pragma once

#include <limits>

namespace rookmarch::managers {

// Every upgrade price starts here and grows by as much with each upgrade of its kind.
inline constexpr int kUpgradePriceStep = 150;
// Keys held at most; a key picked up beyond this is not counted.
inline constexpr int kMaxKeys = 3;
// The highest gold-income level whose won-run reward, 150 * GoldIncrease + 450, still fits an int.
inline constexpr int kMaxGoldIncrease = (std::numeric_limits<int>::max() - 450) / 150;

// The player's progress record. Saved whole under the prefs key "USER_DATA" after every change,
// members in this order (the stored text depends on it). The initialisers are the first-run values.
struct UserData {
    int CurrentLevel = 0;                    // 0-based row of the level table; shown as CurrentLevel + 1
    int CurrentKeys = 0;                     // 0..kMaxKeys; a full set opens the chest screen
    int Gold = 100;
    int Attack = 0;                          // attack upgrade level
    int Defend = 0;                          // defence upgrade level
    int GoldIncrease = 0;                    // 0..kMaxGoldIncrease; a won run pays 150 * GoldIncrease + 450
    bool AdRemoved = false;                  // kept with the record; nothing reads it
    int GoldRequired = kUpgradePriceStep;    // price of the next gold-income upgrade
    int AttackRequired = kUpgradePriceStep;  // price of the next attack upgrade
    int DefendRequired = kUpgradePriceStep;  // price of the next defence upgrade
    int CurrentBonusLevel = -1;              // -1: none pending; 0: the next run is the cannon level
    int CurrentCountEnemies = 0;             // garrison still standing at this level; 0 = take the table's count
    int CurrentBossArmor = 0;                // boss armor left at this level; 0 = full armor
    int SwordIndex = -1;                     // into GameConfig::swordPrefabs; -1: none
    int ShieldIndex = -1;                    // into GameConfig::shieldPrefabs; -1: none
    int HatIndex = -1;                       // kept with the record; nothing reads it
    bool tut = true;                         // the upgrade tutorial of the main menu is still due

    bool operator==(const UserData&) const = default;
};

}  // namespace rookmarch::managers
