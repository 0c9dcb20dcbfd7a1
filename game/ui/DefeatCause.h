#pragma once

namespace rookmarch::ui {

// Where a lost run was lost, for the defeat panel's line: on the track (obstacles, trades) before
// the castle battle, in the battle against the garrison, or against the boss.
enum class DefeatCause { Track, Castle, Boss };

}  // namespace rookmarch::ui
