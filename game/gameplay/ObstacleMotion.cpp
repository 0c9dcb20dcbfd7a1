/*
 * Moves an object by recomputing its local pose each frame from a rest pose and the clock. Awake
 * stores the rest pose, and Update adds a sine offset and two rotations to it, so Awake must run
 * first.
 */
#include "game/gameplay/ObstacleMotion.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

#include <cmath>

namespace rookmarch::controller {

namespace {
constexpr float kTwoPi = 6.28318530718f;
// Starts at 0 and peaks after a quarter period: with period 2, t = 0.5 gives 1 and t = 1.5 gives
// -1. A period of zero or less gives 0, which also avoids the division.
float Wave(float t, float period) { return period > 0.0f ? std::sin(kTwoPi * t / period) : 0.0f; }
}  // namespace

void ObstacleMotion::Awake() {
    originPosition_ = transform()->localPosition();
    originRotation_ = transform()->localRotation();
}

void ObstacleMotion::Update() {
    const float t = engine::Time::time() + phase;
    engine::Transform* tr = transform();
    tr->SetLocalPosition(originPosition_ + slide * Wave(t, slidePeriod));
    const engine::Quat swing = engine::math::Euler(0.0f, swingAngle * Wave(t, swingPeriod), 0.0f);
    // Dropping whole turns keeps the angles small on long runs: 90 degrees per second at t = 5 is
    // 450, passed as 90.
    const engine::Quat turn = engine::math::Euler(std::fmod(spin.x * t, 360.0f), std::fmod(spin.y * t, 360.0f),
                                                  std::fmod(spin.z * t, 360.0f));
    tr->SetLocalRotation(originRotation_ * swing * turn);
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::ObstacleMotion, "rookmarch.controller.ObstacleMotion",
                          engine::Behaviour) {
    using M = rookmarch::controller::ObstacleMotion;
    t.Field("spin", &M::spin);
    t.Field("slide", &M::slide);
    t.Field("slidePeriod", &M::slidePeriod);
    t.Field("swingAngle", &M::swingAngle);
    t.Field("swingPeriod", &M::swingPeriod);
    t.Field("phase", &M::phase);
}
