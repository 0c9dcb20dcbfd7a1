#pragma once

#include "engine/core/Math.h"

namespace rookmarch::util {

// The screens' palette, part of the configuration asset ("uiColors"). Sprites are drawn white or
// grey and tinted with these, so a designer recolours every screen from one place.
struct UiColors {
    engine::Color panel{1.0f, 1.0f, 1.0f, 1.0f};            // cards and popups
    engine::Color header{0.13f, 0.19f, 0.36f, 0.92f};       // pills behind captions, bar tracks
    engine::Color backdrop{0.04f, 0.07f, 0.16f, 0.62f};     // dims the game behind a popup
    engine::Color buy{0.27f, 0.78f, 0.31f, 1.0f};           // a price the player can pay
    engine::Color video{0.98f, 0.56f, 0.12f, 1.0f};         // an offer paid by a rewarded video
    engine::Color gold{1.0f, 0.80f, 0.22f, 1.0f};           // gold amounts, the loading bar
    engine::Color text{1.0f, 1.0f, 1.0f, 1.0f};             // captions on colour
    engine::Color textDark{0.15f, 0.2f, 0.33f, 1.0f};       // captions on a panel
    engine::Color outline{0.1f, 0.13f, 0.25f, 1.0f};        // text borders
    engine::Color accent{0.94f, 0.33f, 0.35f, 1.0f};        // close buttons
    engine::Color switchOn{0.27f, 0.78f, 0.31f, 1.0f};
    engine::Color switchOff{0.6f, 0.65f, 0.75f, 1.0f};
    engine::Color sky{0.36f, 0.68f, 0.96f, 1.0f};           // the loading screen's background
};

}  // namespace rookmarch::util
