#pragma once

#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class GameObject;
class Scene;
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
    // Kept beside the owner: a crowd's loops reach the transform without reading the object.
    Transform* transform() const { return transform_; }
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

    // Settings of the whole scene (fog, ambient light): a scene's root objects holding one wake
    // before its other objects, so behaviours that adjust those settings when they wake find
    // the scene's values already in place.
    virtual bool IsSceneSettings() const { return false; }

    // Whether this component's type has the contact callback (ContactCall bits): a contact sent to
    // an object's components skips those that would only run the empty default.
    bool HasContactCall(uint8_t call) const { return (contactCalls_ & call) != 0; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Lifecycle;
    template <typename T> friend std::unique_ptr<Component> WithFrameCalls(std::unique_ptr<T> c);

    GameObject* owner_ = nullptr;
    Transform* transform_ = nullptr;  // the owner's, which it keeps for life
    Scene* ownerScene_ = nullptr;     // the owner's scene and activeInHierarchy, kept by the owner
    bool ownerActive_ = false;        // (GameObject::MirrorOwnerState)
    int listIndex_ = -1;  // place in the engine's creation-order list
    uint8_t frameCalls_ = 0xff;  // FrameCall bits the type overrides; all until the type is known
    uint8_t contactCalls_ = 0xff;  // ContactCall bits, likewise
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyQueued_ = false;
    bool isTransform_ = false;
};

// The per-frame calls, as bits: the engine calls a component only for those its type overrides,
// so a crowd of transforms, colliders and renderers costs the frame loop nothing.
enum FrameCall : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kOnGUI = 8 };

// The FrameCall bits of T: each per-frame call that T or a base between it and Component
// declares. A call the check cannot see (hidden by access, say) counts as overridden.
template <typename T>
constexpr uint8_t FrameCallsOf() {
    uint8_t bits = kFixedUpdate | kUpdate | kLateUpdate | kOnGUI;
    using Fn = void (Component::*)();
    if constexpr (requires { requires std::is_same_v<decltype(&T::FixedUpdate), Fn>; }) bits &= ~kFixedUpdate;
    if constexpr (requires { requires std::is_same_v<decltype(&T::Update), Fn>; }) bits &= ~kUpdate;
    if constexpr (requires { requires std::is_same_v<decltype(&T::LateUpdate), Fn>; }) bits &= ~kLateUpdate;
    if constexpr (requires { requires std::is_same_v<decltype(&T::OnGUI), Fn>; }) bits &= ~kOnGUI;
    return bits;
}

// The contact callbacks, as bits, the same way.
enum ContactCall : uint8_t { kTriggerEnter = 1, kTriggerExit = 2, kControllerColliderHit = 4 };

template <typename T>
constexpr uint8_t ContactCallsOf() {
    uint8_t bits = kTriggerEnter | kTriggerExit | kControllerColliderHit;
    using TriggerFn = void (Component::*)(Collider&);
    using HitFn = void (Component::*)(const ControllerColliderHit&);
    if constexpr (requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), TriggerFn>; }) bits &= ~kTriggerEnter;
    if constexpr (requires { requires std::is_same_v<decltype(&T::OnTriggerExit), TriggerFn>; }) bits &= ~kTriggerExit;
    if constexpr (requires { requires std::is_same_v<decltype(&T::OnControllerColliderHit), HitFn>; })
        bits &= ~kControllerColliderHit;
    return bits;
}

// Stamps a new component with its type's FrameCall and ContactCall bits (before it is added to an
// object).
template <typename T>
std::unique_ptr<Component> WithFrameCalls(std::unique_ptr<T> c) {
    c->frameCalls_ = FrameCallsOf<T>();
    c->contactCalls_ = ContactCallsOf<T>();
    return c;
}

}  // namespace engine
