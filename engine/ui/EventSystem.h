#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

#include <functional>
#include <vector>

namespace engine {

class GameObject;

// Turns the frame's touches and mouse clicks into pointer down and up events for UI components.
//
// It is also the frame's input pump: its Input() hook applies what the platform fed to Input, so
// add exactly one to the engine. A pointer going down is sent to the topmost object under it;
// the same pointer going up is sent to the object that took its down, wherever it is by then.
// Until a canvas supplies hit testing through SetRaycaster, the topmost object is the most
// recently created active object with a pointer handler (a full-screen touch field).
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
    void OnSceneUnloading(Scene& scene) override;

    void SetRaycaster(Raycaster raycaster) { raycaster_ = std::move(raycaster); }
    // Is this pointer down on some object?
    bool IsPointerPressed(int pointerId) const;

private:
    struct Press {
        int pointerId = 0;
        Ref<GameObject> target;
        Vec2 pressPosition{0.0f};
    };

    GameObject* FindTarget(Vec2 position) const;
    void PointerDown(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);

    Raycaster raycaster_;
    std::vector<Press> presses_;
};

}  // namespace engine
