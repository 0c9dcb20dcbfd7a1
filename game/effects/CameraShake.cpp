/*
 * Shakes one transform by offsetting its local position each frame from a rest position. Any code
 * starts a shake by writing the two statics, as the starter does from its own fields; Update
 * spends both and restores the rest position when the amount runs out. Because the statics are
 * shared, a new request replaces a running one instead of adding to it.
 */
#include "game/effects/CameraShake.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

#include <stdexcept>

ENGINE_REGISTER_COMPONENT(CameraShake, "CameraShake", engine::Behaviour) {
    t.Field("camTransform", &CameraShake::camTransform);
    t.Field("decreaseFactor", &CameraShake::decreaseFactor);
}

ENGINE_REGISTER_COMPONENT(CameraShakeStarter, "CameraShakeStarter", engine::Behaviour) {
    t.Field("duration", &CameraShakeStarter::duration);
    t.Field("amount", &CameraShakeStarter::amount);
}

float CameraShake::shakeDuration = 0.0f;
float CameraShake::shakeAmount = 0.7f;

void CameraShake::Awake() {
    if (!camTransform) camTransform = transform();
}

void CameraShake::OnEnable() {
    // Sampled on each enable and used as the base of every offset, so jitter never accumulates
    // into drift.
    if (engine::Transform* cam = camTransform.Get()) originalPos = cam->localPosition();
}

void CameraShake::Update() {
    engine::Transform* camPtr = camTransform.Get();
    if (!camPtr) throw std::logic_error("CameraShake: camTransform is gone");
    engine::Transform& cam = *camPtr;
    const float step = engine::Time::deltaTime() * decreaseFactor;
    if (shakeDuration > 0.0f) {
        cam.SetLocalPosition(originalPos + JitterInsideUnitSphere() * shakeAmount);
        shakeDuration -= step;
    }
    // Both statics fall at the same rate, so the smaller amount can end a longer shake: 0.1 with a
    // duration of 0.3 stops after about 0.1 s.
    if (shakeAmount > 0.0f) {
        shakeAmount -= step;
    } else {
        // Nothing left to shake with: stop and pin the rest position.
        shakeAmount = 0.0f;
        shakeDuration = 0.0f;
        cam.SetLocalPosition(originalPos);
    }
}

engine::Vec3 CameraShake::JitterInsideUnitSphere() {
    // xorshift32; rejection keeps the points uniform inside the ball.
    auto next = [this] {
        jitterState_ ^= jitterState_ << 13;
        jitterState_ ^= jitterState_ >> 17;
        jitterState_ ^= jitterState_ << 5;
        // Keeps the top 24 bits, which a float holds exactly: 0 maps to -1 and 16777215 to just
        // under 1.
        return static_cast<float>(jitterState_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
    };
    for (;;) {
        const engine::Vec3 p{next(), next(), next()};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

void CameraShakeStarter::Shake() const {
    CameraShake::shakeDuration = duration;
    CameraShake::shakeAmount = amount;
}

void CameraShakeStarter::Start() {
    started_ = true;
    Shake();
}

void CameraShakeStarter::OnEnable() {
    // The first activation shakes from Start; a pooled copy taken out again shakes at once.
    if (started_) Shake();
}
