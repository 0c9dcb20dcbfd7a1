#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

// Jitters a transform's local position while a shake runs, then puts it back. Anything can ask for
// a shake without knowing the camera: write both statics (the amount runs down on its own).
class CameraShake : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> camTransform;  // what shakes; the own transform when unset

    static float shakeDuration;  // seconds left; a shake runs while above 0. Default 0.
    static float shakeAmount;    // jitter radius in local units. Default 0.7.
    float decreaseFactor = 1.0f;  // how fast both statics run down, per second of frame time

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    const engine::Vec3& restPosition() const { return originalPos; }

private:
    engine::Vec3 originalPos{0.0f};
};

// Starts a shake on its first frame with its own values (put it on an explosion, a boss stomp...).
class CameraShakeStarter : public engine::Behaviour {
public:
    float duration = 0.3f;  // seconds
    float amount = 0.3f;    // jitter radius

    void Start() override;
};
