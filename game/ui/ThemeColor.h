#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace rookmarch::util {
struct UiColors;
}

namespace rookmarch::ui {

// Names of the palette entries (UiColors), for scene files.
enum class UiColorRole { None, Panel, Header, Backdrop, Buy, Video, Gold, Text, TextDark, Outline, Accent, SwitchOn, SwitchOff, Sky };

// Colours the graphic on its object from the configuration asset's palette when it wakes, so the
// screens follow gameConfig.json. Without a data manager (a tool showing a screen alone) the colour
// set in the scene stays.
class ThemeColor : public engine::Behaviour {
public:
    UiColorRole role = UiColorRole::None;         // the graphic's colour
    UiColorRole outlineRole = UiColorRole::None;  // a text's outline colour
    float alpha = 1.0f;                           // multiplies the palette's alpha

    void Awake() override;

    static engine::Color Lookup(const util::UiColors& colors, UiColorRole role);
};

}  // namespace rookmarch::ui
