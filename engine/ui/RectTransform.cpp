/*
 * Resolves anchors, pivot, offset and size into boxes, each rect against its nearest RectTransform
 * ancestor, or failing that the canvas or the screen. PlaceIn does one step from parent to child;
 * Placement recurses upwards and applies those steps on the way back down, adding scale. rect()
 * repeats the anchor arithmetic without scale. Nothing is cached, so an edited field counts from
 * the next call.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

#include <cmath>

namespace engine {

namespace {

// The nearest RectTransform strictly above `t`, or null.
RectTransform* ParentRect(const Transform* t) {
    // Starts at the parent: returning the rect on `t` itself would make Placement() and rect()
    // recurse forever.
    for (Transform* p = t->parent(); p; p = p->parent())
        if (RectTransform* r = p->gameObject()->GetComponent<RectTransform>()) return r;
    return nullptr;
}

RectPlacement ScreenPlacement(Vec2 size) {
    RectPlacement p;
    p.size = size;
    return p;
}

}  // namespace

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // The outermost canvas wins: nested canvases draw as part of their root.
    for (Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

RectPlacement RectTransform::PlaceIn(const RectPlacement& parent) const {
    // A root canvas ignores `parent` and its own anchors, which ends the dependence on anything
    // above it.
    if (Canvas* c = gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) {
        const Rect r = c->canvasRect();
        return ScreenPlacement({r.width, r.height});
    }
    const Vec2 ps = parent.size;
    const Vec2 aMin = anchorMin * ps;
    const Vec2 aMax = anchorMax * ps;
    const Vec2 size = (aMax - aMin) + sizeDelta;
    const Vec2 pivotPos = aMin + (aMax - aMin) * pivot + anchoredPosition;  // in the parent's units
    const Vec3 ls = transform()->localScale();
    // The sign is dropped, so a mirrored transform keeps the box of its positive scale.
    const Vec2 own{std::fabs(ls.x), std::fabs(ls.y)};

    RectPlacement out;
    out.scale = parent.scale * own;
    out.size = size;
    // In a 200 x 100 parent at the origin with scale 1, centred anchors and pivot, offset (10, 0),
    // size 100 x 40 and local scale 2 put the pivot at (110, 50) and the corner at (10, 10), so
    // the box covers 200 x 80.
    out.origin = parent.origin + parent.scale * (pivotPos - own * pivot * size);
    return out;
}

RectPlacement RectTransform::Placement() const {
    if (RectTransform* parent = ParentRect(transform())) return PlaceIn(parent->Placement());
    if (Canvas* c = canvas()) {
        const Rect r = c->canvasRect();
        return PlaceIn(ScreenPlacement({r.width, r.height}));
    }
    // Not on a canvas: lay out against the screen at scale 1.
    return PlaceIn(ScreenPlacement({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}));
}

Rect RectTransform::rect() const {
    Vec2 ps;
    if (Canvas* c = gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) {
        const Rect r = c->canvasRect();
        return {0.0f, 0.0f, r.width, r.height};
    }
    if (RectTransform* parent = ParentRect(transform())) {
        // Only the parent's size matters here, since the result is relative to its corner.
        const Rect pr = parent->rect();
        ps = {pr.width, pr.height};
    } else if (Canvas* c = canvas()) {
        const Rect r = c->canvasRect();
        ps = {r.width, r.height};
    } else {
        ps = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    }
    const Vec2 aMin = anchorMin * ps;
    const Vec2 aMax = anchorMax * ps;
    const Vec2 size = (aMax - aMin) + sizeDelta;
    const Vec2 pivotPos = aMin + (aMax - aMin) * pivot + anchoredPosition;
    return {pivotPos.x - pivot.x * size.x, pivotPos.y - pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::CanvasRect() const { return Placement().CanvasRect(); }

Rect RectTransform::ScreenRect() const {
    const Rect r = CanvasRect();
    const Canvas* c = canvas();
    // Without a canvas the layout was done against the screen, so its units are pixels already.
    const float s = c ? c->scaleFactor() : 1.0f;
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    // With left 10 and right 30 in a parent 200 wide, the width is 160 and the centre moves from
    // 100 to 90, giving edges at 10 and 170.
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

ENGINE_REGISTER_COMPONENT(engine::RectTransform, "engine.RectTransform", engine::Component) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine
