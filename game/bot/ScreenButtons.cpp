#include "game/bot/ScreenButtons.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace rookmarch::bot {

engine::Button* ScreenButtons::Find(std::string_view method) {
    for (engine::Scene* scene : engine::Engine::Get().scenes().LiveScenes()) {
        for (const auto& go : scene->objects()) {
            if (!go || !go->activeInHierarchy()) continue;
            auto* button = go->GetComponent<engine::Button>();
            if (!button || !button->enabled() || !button->IsInteractable()) continue;
            for (const engine::MethodBinding& b : button->onClick)
                if (b.method == method && TapPoint(*button)) return button;
        }
    }
    return nullptr;
}

std::optional<engine::Vec2> ScreenButtons::TapPoint(const engine::Button& button) {
    const engine::GameObject* go = button.gameObject();
    // A faded-out or click-through screen is not there for a player.
    if (engine::CanvasGroup::EffectiveAlpha(go) < 0.5f || !engine::CanvasGroup::BlocksRaycasts(go)) return std::nullopt;
    const auto* rt = go->GetComponent<engine::RectTransform>();
    if (!rt) return std::nullopt;
    const engine::Rect r = rt->ScreenRect();
    if (r.width < 2.0f || r.height < 2.0f) return std::nullopt;
    const engine::Vec2 c = r.center();
    if (c.x < 0 || c.y < 0 || c.x >= static_cast<float>(engine::Screen::width()) ||
        c.y >= static_cast<float>(engine::Screen::height()))
        return std::nullopt;
    return c;
}

}  // namespace rookmarch::bot
