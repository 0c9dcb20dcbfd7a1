#pragma once

#include <string>

namespace engine {
class Component;
}

namespace rookmarch::ui {

// Throws engine::DataError for a screen set up so that it cannot work, naming its scene and the
// field path: "Canvas/Chest: rookmarch.ui.RewardScreen.items".
[[noreturn]] void FailScreenData(const engine::Component& screen, const std::string& field, const std::string& problem);

}  // namespace rookmarch::ui
