#pragma once

// The one walk over the canvases the draw pass and the raycaster share, so what is hit is what is drawn.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

namespace engine::uiwalk {

// Enabled root canvases, lowest sortingOrder first; ties keep enable order (later on top).
inline void SortedRootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Canvas::All())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
}

// fn(Graphic&, const Rect& screenRect, float groupAlpha, Vec2 pixelScale, const Rect* clip) for each
// enabled graphic in draw order (parents before children, earlier siblings first); clip is the
// screen rect the RectMasks above it leave, or null. forRaycast skips subtrees whose CanvasGroup
// does not block raycasts.
template <typename Fn>
void Node(Transform* t, const RectPlacement& parent, float alpha, float canvasScale, bool forRaycast, const Rect* clip,
          Fn& fn) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    if (CanvasGroup* g = go->GetComponent<CanvasGroup>(); g && g->enabled()) {
        if (forRaycast && !g->blocksRaycasts) return;
        alpha *= g->alpha;
    }
    RectPlacement placement = parent;
    if (RectTransform* rt = go->GetComponent<RectTransform>(); rt && rt->enabled()) placement = rt->PlaceIn(parent);
    const Rect cr = placement.CanvasRect();
    const Rect screen{cr.x * canvasScale, cr.y * canvasScale, cr.width * canvasScale, cr.height * canvasScale};
    const Vec2 pixelScale = placement.scale * canvasScale;
    for (const auto& c : go->components())
        if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && gr->enabled()) fn(*gr, screen, alpha, pixelScale, clip);
    Rect childClip;
    if (RectMask* mask = go->GetComponent<RectMask>(); mask && mask->enabled()) {
        childClip = screen;
        if (clip) {
            const float x0 = std::max(childClip.x, clip->x), y0 = std::max(childClip.y, clip->y);
            const float x1 = std::min(childClip.xMax(), clip->xMax()), y1 = std::min(childClip.yMax(), clip->yMax());
            childClip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        clip = &childClip;
    }
    const int n = t->childCount();
    for (int i = 0; i < n; ++i) Node(t->GetChild(i), placement, alpha, canvasScale, forRaycast, clip, fn);
}

template <typename Fn>
void Canvases(const std::vector<Canvas*>& canvases, bool forRaycast, Fn&& fn) {
    for (Canvas* c : canvases) {
        const Rect r = c->canvasRect();
        RectPlacement root;
        root.size = {r.width, r.height};
        Node(c->transform(), root, 1.0f, c->scaleFactor(), forRaycast, nullptr, fn);
    }
}

}  // namespace engine::uiwalk
