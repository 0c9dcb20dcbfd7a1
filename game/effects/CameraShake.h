#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <cstdint>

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
    // The jitter's own generator, not the game's: a shake is drawn, it must not change what
    // the game's random numbers deal out next (the same seed plays the same run, shaken or not).
    engine::Vec3 JitterInsideUnitSphere();

    engine::Vec3 originalPos{0.0f};
    uint32_t jitterState_ = 0x9E3779B9u;
};

// Starts a shake on its first frame with its own values (put it on an explosion, a boss stomp...).
// On a pooled effect, every time the effect is taken out again counts as a first frame.
class CameraShakeStarter : public engine::Behaviour {
public:
    float duration = 0.3f;  // seconds
    float amount = 0.3f;    // jitter radius

    void Start() override;
    void OnEnable() override;

private:
    void Shake() const;

    bool started_ = false;
};
