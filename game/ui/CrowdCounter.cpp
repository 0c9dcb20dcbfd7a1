#include "game/ui/CrowdCounter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/characters/Controller.h"
#include "game/gameplay/GameplayManager.h"

#include <algorithm>
#include <string>

namespace rookmarch::ui {

using managers::GameplayManager;

void CrowdCounter::Awake() { Show(false); }

void CrowdCounter::Show(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (engine::RectTransform* rect = panel.Get()) rect->gameObject()->SetActive(visible);
    if (!visible) {
        shown_ = 0;
        pop_ = 0.0f;
    }
}

void CrowdCounter::LateUpdate() {
    GameplayManager* gm = GameplayManager::Instance.Get();
    engine::RectTransform* rect = panel.Get();
    engine::Text* text = label.Get();
    const engine::Camera* cam = engine::Camera::main();
    const int w = engine::Screen::width(), h = engine::Screen::height();
    if (!gm || !rect || !text || !cam || w <= 0 || h <= 0 || gm->mode != managers::Mode::Run ||
        GameplayManager::MainMenu || GameplayManager::EndGame) {
        Show(false);
        return;
    }
    // Everyone still in the crowd (registered and not yet fallen), where the camera sees their heads.
    const engine::CameraView view = cam->View(static_cast<float>(w) / static_cast<float>(h));
    int count = 0, seen = 0;
    engine::Vec3 sum{0.0f};
    float top = static_cast<float>(h);
    for (const Stridewell::Controller* c : gm->playersList) {
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        ++count;
        const engine::Vec3 head = c->transform()->position() + engine::Vec3{0.0f, headHeight, 0.0f};
        sum += head;
        const glm::vec3 p = view.WorldToScreen(head, w, h);
        if (p.z <= 0.0f) continue;
        ++seen;
        top = std::min(top, p.y);
    }
    if (count == 0 || seen == 0) {
        Show(false);
        return;
    }
    // Over the crowd's middle as the camera sees it.
    const glm::vec3 middle = view.WorldToScreen(sum / static_cast<float>(count), w, h);
    if (middle.z <= 0.0f) {
        Show(false);
        return;
    }
    Show(true);

    if (count != shown_) {
        // The first number of a run comes without a pop: nothing changed yet.
        if (shown_ > 0) {
            gained_ = count > shown_;
            pop_ = 1.0f;
        }
        shown_ = count;
        text->text = std::to_string(count);
    }
    pop_ = std::max(0.0f, pop_ - engine::Time::unscaledDeltaTime() / std::max(popSeconds, 1e-3f));
    const float s = 1.0f + popScale * pop_ * pop_;
    rect->transform()->SetLocalScale({s, s, 1.0f});
    text->color = engine::Lerp(restColor, gained_ ? gainColor : lossColor, pop_);

    // Above the heads, inside the screen and below the top bar; screen y is down, the canvas's up.
    const engine::Canvas* canvas = rect->canvas();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // The pill's own half size (as popped) keeps it whole inside the margins, however near a
    // side the crowd runs: clamping only its centre let half of it off the edge.
    const float half = 0.5f * rect->sizeDelta.y * s * scale;
    const float halfWidth = 0.5f * rect->sizeDelta.x * s * scale;
    const float margin = screenMargin * static_cast<float>(w);
    const float x = std::clamp(middle.x, std::min(margin + halfWidth, 0.5f * static_cast<float>(w)),
                               std::max(static_cast<float>(w) - margin - halfWidth, 0.5f * static_cast<float>(w)));
    const float y = std::clamp(static_cast<float>(h) - top + gap * scale + half, half, topLimit * static_cast<float>(h));
    rect->anchoredPosition = {x / scale, y / scale};
}

}  // namespace rookmarch::ui

ENGINE_REGISTER_COMPONENT(rookmarch::ui::CrowdCounter, "rookmarch.ui.CrowdCounter", engine::Behaviour) {
    using T = rookmarch::ui::CrowdCounter;
    t.Field("panel", &T::panel).Required();
    t.Field("label", &T::label).Required();
    t.Field("headHeight", &T::headHeight);
    t.Field("gap", &T::gap);
    t.Field("popSeconds", &T::popSeconds, engine::FieldRange::Above(0));
    t.Field("popScale", &T::popScale, engine::FieldRange::AtLeast(0));
    t.Field("screenMargin", &T::screenMargin, engine::FieldRange::Between(0, 0.5f));
    t.Field("topLimit", &T::topLimit, engine::FieldRange::Between(0.1f, 1));
    t.Field("restColor", &T::restColor);
    t.Field("gainColor", &T::gainColor);
    t.Field("lossColor", &T::lossColor);
}
