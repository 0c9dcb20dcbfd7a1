#pragma once

#include "engine/core/Object.h"

#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Transform;
class TypeInfo;
class Collider;
struct ControllerColliderHit;

// A part of a game object. Components get the lifecycle calls in the order the engine fixes:
// Awake, OnEnable, Start, then FixedUpdate / Update / LateUpdate each frame, OnDisable, OnDestroy.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return owner_; }
    Transform* transform() const;
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object active in the hierarchy of a live scene.
    bool isActiveAndEnabled() const;

    // The registered type of this component (its full dotted name and reflected fields).
    const TypeInfo& Type() const;

    template <typename T> T* GetComponent() const;

    // Lifecycle; all optional.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDestroy() {}
    // The app went to the background or lost focus (true) and came back (false).
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Physics callbacks.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit& /*hit*/) {}

private:
    friend class GameObject;
    friend class Engine;
    friend class Lifecycle;

    GameObject* owner_ = nullptr;
    int listIndex_ = -1;  // place in the engine's creation-order list
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyQueued_ = false;
    bool isTransform_ = false;
};

}  // namespace engine
