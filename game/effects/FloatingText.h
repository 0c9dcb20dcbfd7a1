#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class Transform;
}  // namespace engine

namespace rookmarch::controller {

// A label that pops up over a point in the world and floats away (the "+1" over a recruit). It
// sits on an object with its own canvas inside an effect template: each time the effect is taken
// out it starts again from the object's position, rises `rise` world units over `duration`
// seconds of game time, pops in and fades out, then hides until the next start. The panel is
// placed where the main camera sees the risen point, after everything has moved this frame.
// Told to follow a moving thing (the recruit running on with the crowd, and the camera with it),
// it rises from that thing rather than from where it started, so it floats up on the screen.
class FloatingText : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> panel;  // anchored at the canvas's bottom-left corner
    engine::Ref<engine::CanvasGroup> group;    // optional: fades the panel out
    float rise = 1.4f;       // world units, straight up
    float duration = 0.8f;   // seconds until it is gone
    float popTime = 0.12f;   // seconds of the pop-in, from popScale to full size
    float popScale = 0.5f;
    float fadeFrom = 0.5f;   // fraction of the duration after which it fades out

    // Rises from `target` (keeping the offset it has from it now) until the next start; a target
    // that is switched off or gone leaves it where it last was.
    void Follow(engine::Transform* target);

    // The world point the label is over now.
    engine::Vec3 worldPoint() const;
    // Seconds since it started; duration and more once it is done.
    float age() const { return age_; }
    bool done() const { return age_ >= duration; }

    void OnEnable() override;
    void LateUpdate() override;

private:
    void Place();

    engine::Vec3 from_{0.0f};
    engine::Ref<engine::Transform> follow_;
    engine::Vec3 followOffset_{0.0f};
    float age_ = 0.0f;
    bool started_ = false;
};

}  // namespace rookmarch::controller
