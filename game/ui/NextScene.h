#pragma once

#include "game/data/UserData.h"

namespace rookmarch::ui {

// Build indices of the two gameplay scenes.
inline constexpr int kGameplayBuildIndex = 1;       // "gameplay"
inline constexpr int kGameplayCanonBuildIndex = 2;  // "gameplay_canon", the bonus level

// The gameplay scene the next run is played in: the bonus scene while a bonus level is pending.
inline int NextGameplayBuildIndex(const managers::UserData& user) {
    return user.CurrentBonusLevel == -1 ? kGameplayBuildIndex : kGameplayCanonBuildIndex;
}

// Replaces the current scene with the next run's at the end of this frame.
void LoadNextGameplayScene();

}  // namespace rookmarch::ui
