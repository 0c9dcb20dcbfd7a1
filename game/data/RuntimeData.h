#pragma once

#include <array>

namespace rookmarch::managers {

// Loss statistics of the current level; memory only, cleared by every win.
struct RuntimeData {
    float timeLose = 0.0f;        // seconds spent in lost attempts since the last win
    std::array<int, 8> point{};   // point[i] == 1: an attempt was lost at module i (later modules count as 7)

    void Refesh() {
        timeLose = 0.0f;
        point.fill(0);
    }
};

}  // namespace rookmarch::managers
