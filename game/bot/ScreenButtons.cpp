#include "game/bot/ScreenButtons.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

#include <utility>
#include <vector>

namespace rookmarch::bot {

namespace {
// The wired buttons of the live scenes, looked up again only when the scenes change: walking
// every object each frame would cost the bot more than the game.
struct ButtonCache {
    std::vector<std::pair<engine::Scene*, int>> key;  // each live scene and its object count
    std::vector<engine::Ref<engine::Button>> buttons;

    bool Stale(const std::vector<engine::Scene*>& scenes) const {
        if (scenes.size() != key.size()) return true;
        for (size_t i = 0; i < scenes.size(); ++i)
            if (key[i].first != scenes[i] || key[i].second != scenes[i]->objectCount()) return true;
        for (const auto& b : buttons)
            if (!b) return true;  // a button went with its scene
        return false;
    }

    void Refresh() {
        const std::vector<engine::Scene*> scenes = engine::Engine::Get().scenes().LiveScenes();
        if (!Stale(scenes)) return;
        key.clear();
        buttons.clear();
        for (engine::Scene* scene : scenes) {
            key.emplace_back(scene, scene->objectCount());
            for (const auto& go : scene->objects()) {
                if (!go) continue;
                auto* button = go->GetComponent<engine::Button>();
                if (button && !button->onClick.empty()) buttons.emplace_back(button);
            }
        }
    }
};

ButtonCache& Cache() {
    static ButtonCache cache;
    return cache;
}
}  // namespace

engine::Button* ScreenButtons::Find(std::string_view method) {
    ButtonCache& cache = Cache();
    cache.Refresh();
    for (const auto& ref : cache.buttons) {
        engine::Button* button = ref.Get();
        if (!button || !button->gameObject()->activeInHierarchy()) continue;
        if (!button->enabled() || !button->IsInteractable()) continue;
        for (const engine::MethodBinding& b : button->onClick)
            if (b.method == method && TapPoint(*button)) return button;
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
