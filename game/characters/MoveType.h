#pragma once

#include <cstdint>

namespace Stridewell {

// The steering restriction that track zones put on the shared touch input.
enum class MoveType : int32_t {
    StopLeft = 0,   // no leftward steering; lifts itself once the player steers right
    StopRight = 1,  // no rightward steering; lifts itself once the player steers left
    StopAll = 2,    // no input at all, and a new touch does not start the crowd
    None = 3,
};

}  // namespace Stridewell
