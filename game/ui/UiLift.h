#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace rookmarch::ui {

// Moves a UI element under another parent without moving it on screen, and puts it back exactly
// as it was: parent, place among its siblings and layout. The tutorial lifts a menu button onto
// its overlay this way.
class UiLift {
public:
    // Lifts `element` under `onto`; an element already lifted is put back first.
    void Lift(engine::Transform* element, engine::Transform* onto);
    // Back under the parent it had before Lift; nothing when nothing is lifted.
    void Restore();
    bool lifted() const { return element_.Get() != nullptr; }
    engine::Transform* originalParent() const { return parent_.Get(); }

private:
    engine::Ref<engine::Transform> element_;
    engine::Ref<engine::Transform> parent_;
    int siblingIndex_ = 0;
    engine::Vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, anchoredPosition_{0.0f}, sizeDelta_{0.0f};
    engine::Vec3 localScale_{1.0f};
};

}  // namespace rookmarch::ui
