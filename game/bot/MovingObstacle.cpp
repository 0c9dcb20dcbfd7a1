#include "game/bot/MovingObstacle.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace rookmarch::bot {

namespace {
constexpr float kPi = 3.14159265359f;
// Less than this much slide (metres) or turn (radians) is a thing that stands.
constexpr float kMovingRange = 0.05f;
}  // namespace

float HalfWidthX(const Footprint& f) {
    return std::fabs(std::cos(f.yaw)) * f.halfAlong + std::fabs(std::sin(f.yaw)) * f.halfAcross;
}

float HalfDepthZ(const Footprint& f) {
    return std::fabs(std::sin(f.yaw)) * f.halfAlong + std::fabs(std::cos(f.yaw)) * f.halfAcross;
}

bool Overlaps(const Footprint& f, float margin, float xMin, float xMax, float zMin, float zMax) {
    // Separating axes: the track's two and the footprint's two.
    const float c = std::cos(f.yaw), s = std::sin(f.yaw);
    const float a = f.halfAlong + margin, b = f.halfAcross + margin;
    const float bx = 0.5f * (xMax - xMin), bz = 0.5f * (zMax - zMin);
    const float dx = f.x - 0.5f * (xMin + xMax), dz = f.z - 0.5f * (zMin + zMax);
    if (std::fabs(dx) > bx + std::fabs(c) * a + std::fabs(s) * b) return false;
    if (std::fabs(dz) > bz + std::fabs(s) * a + std::fabs(c) * b) return false;
    // Along the footprint's axis (c, s) and across it (-s, c).
    if (std::fabs(dx * c + dz * s) > a + bx * std::fabs(c) + bz * std::fabs(s)) return false;
    if (std::fabs(-dx * s + dz * c) > b + bx * std::fabs(s) + bz * std::fabs(c)) return false;
    return true;
}

void MovingObstacle::Reset(float t, const Footprint& f) {
    x_.Reset(t, f.x);
    z_.Reset(t, f.z);
    rawYaw_ = yawUnwrapped_ = f.yaw;
    yaw_.Reset(t, f.yaw);
    halfAlong_ = f.halfAlong;
    halfAcross_ = f.halfAcross;
    seen_ = true;
}

void MovingObstacle::Sample(float t, const Footprint& f) {
    if (!seen_) {
        Reset(t, f);
        return;
    }
    x_.Sample(t, f.x);
    z_.Sample(t, f.z);
    // A turn across the half circle goes on from where it was, not back by a full turn.
    float d = f.yaw - rawYaw_;
    if (d > kPi) d -= 2.0f * kPi;
    if (d < -kPi) d += 2.0f * kPi;
    rawYaw_ = f.yaw;
    yawUnwrapped_ += d;
    yaw_.Sample(t, yawUnwrapped_);
    // An outline that changes with a tilt is taken at its largest.
    halfAlong_ = std::max(halfAlong_, f.halfAlong);
    halfAcross_ = std::max(halfAcross_, f.halfAcross);
}

Footprint MovingObstacle::At(float t) const {
    return {x_.Predict(t), z_.Predict(t), yaw_.Predict(t), halfAlong_, halfAcross_};
}

bool MovingObstacle::moving() const {
    return x_.range() > kMovingRange || z_.range() > kMovingRange || yaw_.range() > kMovingRange;
}

float MovingObstacle::period() const {
    float p = 0.0f;
    for (const MotionChannel* c : {&x_, &z_, &yaw_})
        if (c->learned()) p = std::max(p, 2.0f * c->halfPeriod());
    return p;
}

float MovingObstacle::radius() const { return std::sqrt(halfAlong_ * halfAlong_ + halfAcross_ * halfAcross_); }

}  // namespace rookmarch::bot
