/*
 * Finds the topmost graphic under a point by walking canvases and keeping the last match. Enabled
 * raycasters list themselves in a shared registry, which RaycastAll uses to pick the canvases
 * worth walking and AnyEnabled to tell whether hit testing applies at all.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/Reflect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiSystemWalk.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<GraphicRaycaster*>& Registry() {
    static std::vector<GraphicRaycaster*> all;
    return all;
}

bool HasRaycaster(const Canvas* c) {
    for (GraphicRaycaster* r : Registry())
        if (r->gameObject() == c->gameObject()) return true;
    return false;
}

// Later visits overwrite earlier ones, so the walk must go from back to front. A point outside the
// clip rect misses even when it is inside the graphic.
Graphic* Hit(const std::vector<Canvas*>& canvases, Vec2 p) {
    Graphic* top = nullptr;
    uiwalk::Canvases(canvases, true, [&](Graphic& g, const Rect& r, float, Vec2, const Rect* clip) {
        if (g.raycastTarget && r.Contains(p) && (!clip || clip->Contains(p))) top = &g;
    });
    return top;
}

// One reused list, so its contents hold only until the next raycast.
std::vector<Canvas*>& Scratch() {
    static std::vector<Canvas*> v;
    return v;
}
}  // namespace

// Depends on the canvas being active, not on this raycaster being enabled.
Graphic* GraphicRaycaster::Raycast(Vec2 screenPosition) const {
    Canvas* c = gameObject()->GetComponent<Canvas>();
    if (!c || !c->isActiveAndEnabled()) return nullptr;
    std::vector<Canvas*>& one = Scratch();
    one.assign(1, c);
    return Hit(one, screenPosition);
}

Graphic* GraphicRaycaster::RaycastAll(Vec2 screenPosition) {
    std::vector<Canvas*>& canvases = Scratch();
    uiwalk::SortedRootCanvases(canvases);
    // remove_if keeps the remaining canvases in their sorted order, which Hit relies on.
    canvases.erase(std::remove_if(canvases.begin(), canvases.end(), [](Canvas* c) { return !HasRaycaster(c); }),
                   canvases.end());
    return Hit(canvases, screenPosition);
}

bool GraphicRaycaster::AnyEnabled() { return !Registry().empty(); }

void GraphicRaycaster::OnEnable() {
    auto& all = Registry();
    // The check keeps a repeated enable from listing this twice.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void GraphicRaycaster::OnDisable() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

ENGINE_REGISTER_COMPONENT(engine::GraphicRaycaster, "engine.GraphicRaycaster", engine::Component) {}

}  // namespace engine
