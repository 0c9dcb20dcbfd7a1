#pragma once

namespace engine {

class Scene;

// A platform subsystem (physics, animation, rendering, audio, input) plugged into the frame.
// Hooks run in the order systems were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual const char* SystemName() const = 0;

    virtual void Input() {}                     // first in the frame: events, pointers
    virtual void PhysicsStep(float /*dt*/) {}   // after each round of FixedUpdate
    virtual void Animate(float /*dt*/) {}       // after Update, coroutines and tweens
    virtual void Render() {}                    // after LateUpdate
    virtual void Gui() {}                       // immediate-mode pass after rendering
    virtual void EndFrame() {}                  // after destroys and scene switches
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
    virtual void OnSceneLoaded(Scene& /*scene*/) {}
};

}  // namespace engine
