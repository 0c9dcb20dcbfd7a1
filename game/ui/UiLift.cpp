/*
 * Reparents a UI element and recomputes its rect so that its place on the canvas stays the same.
 * Lift saves the parent, sibling index and local scale, and the layout too when both sides have a
 * RectTransform; Restore writes them back. Both use one set of saved fields, so a UiLift holds a
 * single element at a time.
 */
#include "game/ui/UiLift.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace rookmarch::ui {

void UiLift::Lift(engine::Transform* element, engine::Transform* onto) {
    // Runs before the null check, so a call with a null argument still puts the previous element
    // back.
    Restore();
    if (!element || !onto) return;
    engine::RectTransform* rt = element->gameObject()->GetComponent<engine::RectTransform>();
    engine::RectTransform* holder = onto->gameObject()->GetComponent<engine::RectTransform>();
    element_ = element;
    parent_ = element->parent();
    siblingIndex_ = element->GetSiblingIndex();
    localScale_ = element->localScale();
    if (!rt || !holder) {
        element->SetParent(onto, false);
        return;
    }
    anchorMin_ = rt->anchorMin;
    anchorMax_ = rt->anchorMax;
    anchoredPosition_ = rt->anchoredPosition;
    sizeDelta_ = rt->sizeDelta;

    // Same canvas rect under the new parent: pinned to its lower-left corner, its own size, and
    // the scale the old chain gave it.
    const engine::RectPlacement was = rt->Placement();
    const engine::RectPlacement in = holder->Placement();
    element->SetParent(onto, false);
    const engine::Vec2 own{in.scale.x != 0.0f ? was.scale.x / in.scale.x : 1.0f,
                           in.scale.y != 0.0f ? was.scale.y / in.scale.y : 1.0f};
    element->SetLocalScale({own.x, own.y, localScale_.z});
    rt->anchorMin = {0.0f, 0.0f};
    rt->anchorMax = {0.0f, 0.0f};
    rt->sizeDelta = was.size;
    // With a holder of scale 2 at (100, 50) and an unscaled 80x40 element at (300, 150), pivot
    // 0.5: (200, 100) / 2 plus 0.5 * 0.5 * size gives (120, 60).
    const engine::Vec2 offset = was.origin - in.origin;
    rt->anchoredPosition = engine::Vec2{in.scale.x != 0.0f ? offset.x / in.scale.x : offset.x,
                                        in.scale.y != 0.0f ? offset.y / in.scale.y : offset.y} +
                           own * rt->pivot * was.size;
}

void UiLift::Restore() {
    engine::Transform* element = element_.Get();
    engine::Transform* parent = parent_.Get();
    // Cleared before the check, so a second Restore does nothing.
    element_.Reset();
    parent_.Reset();
    if (!element || !parent) return;
    element->SetParent(parent, false);
    element->SetSiblingIndex(siblingIndex_);
    element->SetLocalScale(localScale_);
    if (auto* rt = element->gameObject()->GetComponent<engine::RectTransform>()) {
        rt->anchorMin = anchorMin_;
        rt->anchorMax = anchorMax_;
        rt->anchoredPosition = anchoredPosition_;
        rt->sizeDelta = sizeDelta_;
    }
}

}  // namespace rookmarch::ui
