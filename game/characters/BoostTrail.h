#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace Stridewell {
class Controller;
}

namespace rookmarch::controller {

// Makes a boost something a player sees on every running member: while the run boosts, the member
// leaves a trail of streaks behind it and its legs run faster. Only looks: the motor's own speed-up
// is the boost itself. Acts only when the run starts or stops boosting.
class BoostTrail : public engine::Behaviour {
public:
    engine::Ref<engine::ParticleSystem> trail;  // looping, not playing on its own (playOnAwake off)
    float animationSpeedUp = 1.8f;              // the run cycle's playback rate while boosting, x the usual

    void Start() override;
    void Update() override;
    void OnDisable() override;

    bool showing() const { return showing_; }

private:
    void Show(bool on);

    engine::Animator* animator_ = nullptr;
    const Stridewell::Controller* fighter_ = nullptr;
    float usualSpeed_ = 1.0f;
    bool showing_ = false;
};

}  // namespace rookmarch::controller
