/*
 * Looks up the palette colours for an object's roles in the game config and writes them into the
 * graphic beside it. This happens once, in Awake, so changing a role later has no effect by
 * itself. The main and outline roles work independently, and None leaves that colour as the scene
 * set it.
 */
#include "game/ui/ThemeColor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"

namespace rookmarch::ui {

engine::Color ThemeColor::Lookup(const util::UiColors& c, UiColorRole role) {
    switch (role) {
    case UiColorRole::None: break;
    case UiColorRole::Panel: return c.panel;
    case UiColorRole::Header: return c.header;
    case UiColorRole::Backdrop: return c.backdrop;
    case UiColorRole::Buy: return c.buy;
    case UiColorRole::Video: return c.video;
    case UiColorRole::Gold: return c.gold;
    case UiColorRole::Text: return c.text;
    case UiColorRole::TextDark: return c.textDark;
    case UiColorRole::Outline: return c.outline;
    case UiColorRole::Accent: return c.accent;
    case UiColorRole::SwitchOn: return c.switchOn;
    case UiColorRole::SwitchOff: return c.switchOff;
    case UiColorRole::Sky: return c.sky;
    }
    // Reached for None and for a value outside the enum. Awake skips None before calling, so white
    // is seen only by other callers.
    return engine::Color::White();
}

void ThemeColor::Awake() {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    if (!data || !data->gameConfig) return;
    const util::UiColors& palette = data->gameConfig->uiColors;
    engine::Graphic* g = gameObject()->GetComponent<engine::Graphic>();
    if (!g) return;
    if (role != UiColorRole::None) {
        // Lookup returns a copy, so scaling the alpha leaves the shared palette untouched: a
        // palette alpha of 0.8 with alpha 0.5 gives 0.4.
        engine::Color c = Lookup(palette, role);
        c.a *= alpha;
        g->color = c;
    }
    // Only a Text has an outline; on other graphics the cast gives null and outlineRole is
    // ignored.
    if (auto* text = dynamic_cast<engine::Text*>(g); text && outlineRole != UiColorRole::None)
        text->outlineColor = Lookup(palette, outlineRole);
}

}  // namespace rookmarch::ui

// The numbers follow the enum's declaration order, so a role added to one must take the same place
// in the other.
ENGINE_REGISTER_ENUM(rookmarch::ui::UiColorRole,
                     {{"None", 0}, {"Panel", 1}, {"Header", 2}, {"Backdrop", 3}, {"Buy", 4}, {"Video", 5}, {"Gold", 6},
                      {"Text", 7}, {"TextDark", 8}, {"Outline", 9}, {"Accent", 10}, {"SwitchOn", 11}, {"SwitchOff", 12},
                      {"Sky", 13}});

ENGINE_REGISTER_COMPONENT(rookmarch::ui::ThemeColor, "rookmarch.ui.ThemeColor", engine::Behaviour) {
    t.Field("role", &rookmarch::ui::ThemeColor::role);
    t.Field("outlineRole", &rookmarch::ui::ThemeColor::outlineRole);
    t.Field("alpha", &rookmarch::ui::ThemeColor::alpha);
}
