#pragma once

#include <limits>

namespace rookmarch::managers {

// a + b held at the ends of the int range instead of wrapping. Every addition to the progress
// record goes through this: a wrapped balance or price would be saved, and a price that wrapped
// negative would make an upgrade pay the player.
inline int SaturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace rookmarch::managers
