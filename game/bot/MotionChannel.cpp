#include "game/bot/MotionChannel.h"

#include <algorithm>
#include <cmath>

namespace rookmarch::bot {

namespace {
constexpr float kPi = 3.14159265359f;
// Changes smaller than this are a thing standing still (or float noise), not a motion.
constexpr float kStill = 1e-5f;
}  // namespace

void MotionChannel::Reset(float t, float q) {
    *this = MotionChannel{};
    samples_ = 1;
    t0_ = t1_ = t;
    q0_ = q1_ = q;
    min_ = max_ = q;
}

void MotionChannel::Turn(float t, float q) {
    turnT_[0] = turnT_[1];
    turnQ_[0] = turnQ_[1];
    turnT_[1] = t;
    turnQ_[1] = q;
    ++turns_;
}

void MotionChannel::Sample(float t, float q) {
    if (samples_ == 0) {
        Reset(t, q);
        return;
    }
    if (!(t > t1_) || !std::isfinite(q)) return;
    const float dq = q - q1_;
    const int direction = dq > kStill ? 1 : (dq < -kStill ? -1 : 0);
    if (direction != 0 && direction_ != 0 && direction != direction_) {
        // The last sample was about the turning point; the parabola through the last three
        // samples places it between frames.
        float tt = t1_, qq = q1_;
        const float d0 = t0_ - t1_, d2 = t - t1_;
        if (samples_ >= 2 && d0 < 0.0f) {
            const float s0 = (q0_ - q1_) / d0, s2 = dq / d2;
            const float curve = (s2 - s0) / (d2 - d0);
            if (curve != 0.0f) {
                const float slope = s2 - curve * d2;
                const float at = std::clamp(-slope / (2.0f * curve), d0, d2);
                tt = t1_ + at;
                qq = q1_ + slope * at + curve * at * at;
            }
        }
        Turn(tt, qq);
    }
    if (direction != 0) direction_ = direction;
    velocity_ = dq / (t - t1_);
    min_ = std::min(min_, q);
    max_ = std::max(max_, q);
    t0_ = t1_;
    q0_ = q1_;
    t1_ = t;
    q1_ = q;
    ++samples_;
}

float MotionChannel::Predict(float t) const {
    if (learned()) {
        // Back and forth between the last two turning points, as a swing or a slide goes.
        const float middle = 0.5f * (turnQ_[0] + turnQ_[1]);
        const float reach = 0.5f * (turnQ_[1] - turnQ_[0]);
        return middle + reach * std::cos(kPi * (t - turnT_[1]) / halfPeriod());
    }
    return q1_ + velocity_ * (t - t1_);
}

}  // namespace rookmarch::bot
