#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

#include <functional>
#include <vector>

namespace engine {

class GameObject;

// Turns the frame's touches and mouse into pointer down, up, click, enter and exit events for UI components.
//
// It is also the frame's input pump: its Input() hook applies what the platform fed to Input, so
// add exactly one to the engine, before the renderer. A pointer going down is sent to the topmost
// object under it; the same pointer going up is sent to the object that took its down, wherever it
// is by then, and a click follows when the up lands over that same object.
// Hit testing: a raycaster set with SetRaycaster; otherwise the canvases' GraphicRaycasters (a
// graphic hit blocks what is behind it even without a handler); where no graphic is hit, the most
// recently created active non-UI object (no RectTransform) with a pointer handler, like a
// full-screen touch field.
// Enter and exit: a finger hovers from its down to its up; a desktop mouse hovers all the time once
// it has been seen moving without fingers or clicking (the simulated mouse of a touch screen never hovers).
// Its Render hook also builds the frame's UiDrawList (see UiSystem.h).
class EventSystem final : public EngineSystem {
public:
    // Returns the topmost object under a screen position, or null.
    using Raycaster = std::function<GameObject*(Vec2 screenPosition)>;

    EventSystem();
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    static EventSystem* current();

    const char* SystemName() const override { return "EventSystem"; }
    void Input() override;
    void Render() override;
    void Gui() override;
    void OnSceneUnloading(Scene& scene) override;

    void SetRaycaster(Raycaster raycaster) { raycaster_ = std::move(raycaster); }
    // Is this pointer down on some object?
    bool IsPointerPressed(int pointerId) const;
    // The object a pointer is over (finger while down, or the hovering mouse as pointer -1), or null.
    GameObject* HoveredObject(int pointerId) const;

private:
    struct Press {
        int pointerId = 0;
        Ref<GameObject> target;
        Vec2 pressPosition{0.0f};
    };

    struct Hover {
        int pointerId = 0;
        Ref<GameObject> target;
    };

    GameObject* FindTarget(Vec2 position) const;
    void PointerDown(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);
    void SetHover(int pointerId, Vec2 position, GameObject* target);
    void EndHover(int pointerId, Vec2 position);
    void UpdateHovers();
    Vec2 PressPosition(int pointerId, Vec2 fallback) const;

    Raycaster raycaster_;
    std::vector<Press> presses_;
    std::vector<Hover> hovers_;
    bool mouseSeen_ = false;
    int lastTouchCount_ = 0;
    Vec2 lastMouse_{0.0f};
};

}  // namespace engine
