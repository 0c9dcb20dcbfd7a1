// What the bot foresees of a moving obstacle: a swing or slide learned from its turning points,
// a steady turn carried on, and the outline of a turned bar against a strip of the track.
#include "game/bot/MotionChannel.h"
#include "game/bot/MovingObstacle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {
using rookmarch::bot::Footprint;
using rookmarch::bot::MotionChannel;
using rookmarch::bot::MovingObstacle;
using rookmarch::bot::Overlaps;

constexpr float kPi = 3.14159265359f;
constexpr float kDt = 0.02f;

struct MotionCase {
    const char* name;
    std::function<float(float)> motion;
    float watched;  // seconds watched before predicting
    float ahead;    // seconds ahead predicted
    bool learned;
};

class MotionChannelTest : public testing::TestWithParam<MotionCase> {};

TEST_P(MotionChannelTest, PredictsWhereTheMotionGoes) {
    const MotionCase& c = GetParam();
    MotionChannel ch;
    float t = 0.3f;  // the run's clock has gone on a while when the scene is seen
    ch.Reset(t, c.motion(t));
    for (; t < 0.3f + c.watched; t += kDt) ch.Sample(t, c.motion(t));
    EXPECT_EQ(ch.learned(), c.learned);
    for (float a = 0.0f; a <= c.ahead; a += 0.1f)
        EXPECT_NEAR(ch.Predict(t + a), c.motion(t + a), 0.05f) << c.name << " at +" << a << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Motions, MotionChannelTest,
    testing::Values(
        // A swing of 55 degrees each way every 3.2 s, out of step with the clock.
        MotionCase{"swing", [](float t) { return 0.96f * std::sin(2.0f * kPi * (t + 0.4f) / 3.2f); }, 4.0f, 3.2f, true},
        // A saw sliding 3.2 m each way every 3 s, about an off-centre middle.
        MotionCase{"slide", [](float t) { return 1.0f + 3.2f * std::sin(2.0f * kPi * (t + 1.4f) / 3.0f); }, 3.5f, 3.0f, true},
        // A steady turn never turns back: carried on at its speed.
        MotionCase{"spin", [](float t) { return 2.0f * t; }, 1.0f, 2.0f, false},
        // Standing still.
        MotionCase{"still", [](float) { return -2.5f; }, 1.0f, 3.0f, false}),
    [](const testing::TestParamInfo<MotionCase>& info) { return std::string(info.param.name); });

TEST(MotionChannel, IgnoresAClockThatStoodStillAndWaitsForTwoTurnsBeforeSwinging) {
    MotionChannel ch;
    ch.Reset(0.0f, 0.0f);
    ch.Sample(0.1f, 0.1f);
    ch.Sample(0.1f, 5.0f);  // a paused frame: the same time again
    EXPECT_NEAR(ch.Predict(0.2f), 0.2f, 1e-4f);
    // One turn only: the last speed carries on.
    ch.Sample(0.2f, 0.15f);
    ch.Sample(0.3f, 0.1f);
    EXPECT_FALSE(ch.learned());
    EXPECT_NEAR(ch.Predict(0.4f), 0.05f, 1e-4f);
}

struct OverlapCase {
    const char* name;
    Footprint f;
    float xMin, xMax, zMin, zMax;
    bool overlaps;
};

class OverlapsTest : public testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapsTest, MeetsTheStripOnlyWhereTheOutlineIs) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(Overlaps(c.f, 0.0f, c.xMin, c.xMax, c.zMin, c.zMax), c.overlaps) << c.name;
}

// A bar 9.2 m long and 0.5 m thick about the middle of the track.
constexpr Footprint Bar(float yaw) { return {0.0f, 0.0f, yaw, 4.6f, 0.25f}; }

INSTANTIATE_TEST_SUITE_P(
    Outlines, OverlapsTest,
    testing::Values(
        OverlapCase{"across the lane", Bar(0.0f), 2.0f, 3.0f, -1.0f, 1.0f, true},
        OverlapCase{"past its end", Bar(0.0f), 4.8f, 5.0f, -1.0f, 1.0f, false},
        OverlapCase{"ahead of it", Bar(0.0f), -1.0f, 1.0f, 0.3f, 2.0f, false},
        // Turned 45 degrees: the bar crosses x = 2 at z = 2, not at z = -2, although its
        // upright box covers both.
        OverlapCase{"turned, where it runs", Bar(kPi / 4.0f), 1.8f, 2.2f, 1.8f, 2.2f, true},
        OverlapCase{"turned, the open corner", Bar(kPi / 4.0f), 1.8f, 2.2f, -2.2f, -1.8f, false},
        OverlapCase{"turned the other way", Bar(-kPi / 4.0f), 1.8f, 2.2f, -2.2f, -1.8f, true}),
    [](const testing::TestParamInfo<OverlapCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(MovingObstacle, FollowsASwingingBarAndCallsAStandingOneStill) {
    MovingObstacle swing, wall;
    float t = 0.0f;
    for (; t < 4.0f; t += kDt) {
        swing.Sample(t, Bar(0.96f * std::sin(2.0f * kPi * t / 3.2f)));
        wall.Sample(t, {2.5f, -3.0f, 0.0f, 2.5f, 0.3f});
    }
    EXPECT_TRUE(swing.moving());
    EXPECT_FALSE(wall.moving());
    EXPECT_NEAR(swing.period(), 3.2f, 0.05f);
    EXPECT_NEAR(swing.At(t + 0.8f).yaw, 0.96f * std::sin(2.0f * kPi * (t + 0.8f) / 3.2f), 0.05f);
    EXPECT_NEAR(swing.radius(), std::sqrt(4.6f * 4.6f + 0.25f * 0.25f), 1e-4f);
}

}  // namespace
