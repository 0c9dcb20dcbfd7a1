#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace rookmarch::ui {

// The number over the crowd: how many fighters run now, on a pill that floats just above the
// highest head the camera sees, over the middle of the crowd, kept inside the screen and below the
// top bar so it can always be read and never hides a fighter. It pops when the number changes, bigger and green for a recruit, red
// for a loss, and shows only while a run is under way (not on the menu, nor once the run has
// ended). Its canvas sorts below the game's screens, like the boss's bar: panels cover it.
class CrowdCounter : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> panel;  // anchored at the canvas's bottom-left corner
    engine::Ref<engine::Text> label;            // the number
    float headHeight = 1.9f;     // metres from a fighter's feet to the top of its head
    float gap = 14.0f;           // canvas units between the highest head and the pill
    float popSeconds = 0.35f;    // a change's pop fades over this long
    float popScale = 0.4f;       // extra size at the start of a pop
    float screenMargin = 0.02f;  // share of the screen's width kept free between the pill and each side
    float topLimit = 0.84f;      // highest point of the screen (share of its height) it rises to
    engine::Color restColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color gainColor{0.55f, 1.0f, 0.45f, 1.0f};
    engine::Color lossColor{1.0f, 0.4f, 0.35f, 1.0f};

    // The number on show; 0 while hidden.
    int shown() const { return shown_; }

    void Awake() override;
    void LateUpdate() override;

private:
    void Show(bool visible);

    int shown_ = 0;
    float pop_ = 0.0f;  // 1 at a change, down to 0
    bool gained_ = false;
    bool visible_ = true;
};

}  // namespace rookmarch::ui
