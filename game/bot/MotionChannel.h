#pragma once

namespace rookmarch::bot {

// One coordinate of a moving thing (a slide offset, a swing angle), watched frame by frame as a
// player watches a sweeper: from its turning points it learns the middle, the reach and the half
// period of a back-and-forth motion and predicts it a few seconds ahead; a motion that has not
// turned twice yet (a steady spin, a slide just seen) is carried on at its last speed.
class MotionChannel {
public:
    // Forgets what was seen: the value q at time t is all there is.
    void Reset(float t, float q);
    // The value at a later time (a time that did not advance is ignored).
    void Sample(float t, float q);
    // The value expected at time t, at or after the last sample.
    float Predict(float t) const;

    // True once it turned twice, so Predict follows the back-and-forth.
    bool learned() const { return turns_ >= 2 && halfPeriod() > kMinHalfPeriod; }
    float halfPeriod() const { return turnT_[1] - turnT_[0]; }
    // How far it went either way from the first sample on.
    float range() const { return max_ - min_; }

private:
    static constexpr float kMinHalfPeriod = 0.05f;
    void Turn(float t, float q);

    int samples_ = 0;
    float t0_ = 0.0f, q0_ = 0.0f;  // the sample before the last
    float t1_ = 0.0f, q1_ = 0.0f;  // the last sample
    float velocity_ = 0.0f;
    int direction_ = 0;            // sign of the last change that was not still
    int turns_ = 0;
    float turnT_[2] = {0.0f, 0.0f};  // the last two turning points, older first
    float turnQ_[2] = {0.0f, 0.0f};
    float min_ = 0.0f, max_ = 0.0f;
};

}  // namespace rookmarch::bot
