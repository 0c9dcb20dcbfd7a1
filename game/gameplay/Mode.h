#pragma once

#include <cstdint>

namespace rookmarch::managers {

// What kind of level a gameplay scene plays; one per scene.
enum class Mode : int32_t {
    Run = 0,    // a track of modules that ends at a castle
    Canon = 1,  // the bonus level: a cannon against waves of enemies
};

}  // namespace rookmarch::managers
