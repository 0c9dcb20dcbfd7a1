#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace rookmarch::controller {

// Keeps a track object moving on its own: spinning saws, sliding blades, swinging walls, popping
// spikes, turning keys. Motion is a pure function of run time (plus `phase`), so two runs with the
// same clock look the same and nothing accumulates drift.
class ObstacleMotion : public engine::Behaviour {
public:
    engine::Vec3 spin{0.0f};         // degrees per second about the local axes
    engine::Vec3 slide{0.0f};        // amplitude of the back-and-forth offset, local units
    float slidePeriod = 2.0f;        // seconds for one full back-and-forth
    float swingAngle = 0.0f;         // amplitude of the swing about the local up axis, degrees
    float swingPeriod = 2.0f;        // seconds for one full swing
    float phase = 0.0f;              // seconds added to the clock, so neighbours move out of step

    void Awake() override;
    void Update() override;

private:
    engine::Vec3 originPosition_{0.0f};
    engine::Quat originRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace rookmarch::controller
