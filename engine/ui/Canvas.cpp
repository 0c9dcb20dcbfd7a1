/*
 * Keeps the list of enabled canvases and converts between screen pixels and reference units.
 * canvasRect divides the current screen size by scaleFactor, so both follow a resize without any
 * stored state. OnEnable and OnDisable maintain the list that All exposes.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A function-local static is built on first use, so the list exists whenever a canvas first asks
// for it.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> all;
    return all;
}
}  // namespace

float Canvas::ScaleFactorFor(Vec2 screen, Vec2 reference, float match) {
    // A zero or negative size would break the division or the logarithm, so the scale falls back
    // to 1.
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    const float m = std::clamp(match, 0.0f, 1.0f);
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    // For a 2160x1920 screen on a 1080x1920 reference, logW is 1 and logH is 0; match 0.5 gives
    // 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

float Canvas::scaleFactor() const {
    return ScaleFactorFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                          referenceResolution, matchWidthOrHeight);
}

Rect Canvas::canvasRect() const {
    const float s = scaleFactor();
    return {0.0f, 0.0f, static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

void Canvas::OnEnable() {
    auto& all = Registry();
    // Keeps a canvas from being listed twice.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    UiSystem::Require();
}

void Canvas::OnDisable() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

ENGINE_REGISTER_COMPONENT(engine::Canvas, "engine.Canvas", engine::Component) {
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
