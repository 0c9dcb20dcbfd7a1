#pragma once

#include <cstdint>

namespace Stridewell {

// What a fighter is doing; shared by the crowd and every opponent.
enum class State : int32_t {
    Idle = 0,        // a recruit standing on the track
    Run = 1,         // a crowd member steered by the touch input
    Attack_1 = 2,    // track skirmish: rushes (or is) the enemy that picked it
    Attack_2 = 3,    // castle battle
    GoToCastle = 4,  // the winner walking up to the castle
    CanonMode = 5,   // bonus level
};

}  // namespace Stridewell
