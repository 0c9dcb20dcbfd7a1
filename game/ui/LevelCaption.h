#pragma once

#include "game/data/UserData.h"

#include <string>

namespace rookmarch::ui {

// The level as the screens name it: "LEVEL. 1" for index 0, "BONUS LEVEL" while one is pending.
inline std::string LevelCaption(const managers::UserData& user) {
    if (user.CurrentBonusLevel != -1) return "BONUS LEVEL";
    return "LEVEL. " + std::to_string(user.CurrentLevel + 1);
}

// Amounts of gold on the screens: "+450".
inline std::string GoldAmount(int amount) { return "+" + std::to_string(amount); }

}  // namespace rookmarch::ui
