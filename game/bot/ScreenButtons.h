#pragma once

#include "engine/core/Math.h"

#include <optional>
#include <string_view>

namespace engine {
class Button;
}

namespace rookmarch::bot {

// What a player sees on the screens: a button that shows, can be pressed, and does a given thing
// (the method its click is wired to, such as "OnClick_Continue").
class ScreenButtons {
public:
    // The first such button in the live scenes, or null.
    static engine::Button* Find(std::string_view method);
    // Where to tap it, in screen pixels; nothing when it is not visible enough to press.
    static std::optional<engine::Vec2> TapPoint(const engine::Button& button);
};

}  // namespace rookmarch::bot
