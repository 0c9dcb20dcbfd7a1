/*
 * Runs tweens on a headless engine with a fixed frame time and checks the values they write after
 * a known number of steps. A test creates a tween, sets its options before the first Step, and
 * then each Step moves time on and writes through the tween's setter or transform. The easing
 * curves are checked on their own, without an engine.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using namespace engine;

class TweenTest : public support::HeadlessEngineTest {
protected:
    // With 0.1 s per frame, Step(5) is half a second and Step(10) the full length of the
    // one-second tweens used below.
    TweenTest() : HeadlessEngineTest({.assetRoot = "", .frameDt = 0.1f, .scene = "tween"}) {}

    void TearDown() override {
        // The time scale is global and one test sets it to zero; left that way, scaled tweens in
        // later tests would stand still.
        Time::SetTimeScale(1.0f);
        HeadlessEngineTest::TearDown();
    }
};

TEST(EaseTest, TableAtStartMiddleEnd) {
    struct Case { Ease ease; float mid; };
    // The midpoints follow from the usual formulas at t = 0.5: OutQuad is 1 - 0.5^2 = 0.75 and
    // OutCubic is 1 - 0.5^3 = 0.875. OutBack may exceed 1 on the way, but like the others it has
    // to end on 1.
    const Case cases[] = {
        {Ease::Linear, 0.5f},
        {Ease::OutQuad, 0.75f},
        {Ease::InQuad, 0.25f},
        {Ease::InOutQuad, 0.5f},
        {Ease::OutCubic, 0.875f},
        {Ease::OutBounce, 0.765625f},
        {Ease::OutBack, 1.0876975f},  // overshoots
        {Ease::InOutSine, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(EvaluateEase(c.ease, 0.0f), 0.0f) << static_cast<int>(c.ease);
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.mid, 1e-5f) << static_cast<int>(c.ease);
        EXPECT_FLOAT_EQ(EvaluateEase(c.ease, 1.0f), 1.0f) << static_cast<int>(c.ease);
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndEndsExactly) {
    float v = 0;
    bool done = false;
    // The lambdas hold references to v and done, so both must outlive the steps that run the
    // tween. No ease is set, which leaves the default: 10 * 0.75 = 7.5 at half time.
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f).OnComplete([&] { done = true; });
    Step(5);  // t = 0.5
    EXPECT_NEAR(v, 7.5f, 1e-4f);
    Step(5);
    EXPECT_FLOAT_EQ(v, 10.0f);
    EXPECT_TRUE(done);
    // A finished tween must also leave the manager, not just stop changing the value.
    EXPECT_EQ(Engine::Get().tweens().ActiveCount(), 0);
}

// Two Yoyo loops are one way there and one way back, two seconds in all, not two round trips.
TEST_F(TweenTest, YoyoLoopGoesThereAndBack) {
    float v = 0;
    bool done = false;
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { done = true; });
    Step(5);
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    Step(5);
    EXPECT_NEAR(v, 1.0f, 1e-4f);
    // 1.3 s in, the second loop has run for 0.3 s and is on its way down: 1 - 0.3 = 0.7.
    // OnComplete must wait for the end of the last loop.
    Step(3);
    EXPECT_NEAR(v, 0.7f, 1e-4f);
    EXPECT_FALSE(done);
    Step(7);
    EXPECT_NEAR(v, 0.0f, 1e-4f);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, LaterTweenOnSameCoordinateWins) {
    GameObject* go = GameObject::Create("t");
    Tweens::MoveX(go->transform(), 10.0f, 1.0f).SetEase(Ease::Linear);
    // Both tweens have the same length and end in the same step, so the object lands on -10 only
    // if the later one has the last word.
    Tweens::MoveX(go->transform(), -10.0f, 1.0f).SetEase(Ease::Linear);
    Step(10);
    EXPECT_NEAR(go->transform()->position().x, -10.0f, 1e-4f);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatTarget) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    Tweens::Move(a->transform(), Vec3(5, 0, 0), 1.0f);
    Tweens::Move(b->transform(), Vec3(5, 0, 0), 1.0f);
    Step(2);
    const float ax = a->transform()->position().x;
    // The target is the transform the tween was made for, and the return value is the number of
    // tweens killed. Killing leaves the object where it was after two steps instead of jumping to
    // the end.
    EXPECT_EQ(Tweens::Kill(a->transform()), 1);
    Step(10);
    EXPECT_FLOAT_EQ(a->transform()->position().x, ax);
    EXPECT_FLOAT_EQ(b->transform()->position().x, 5.0f);
}

TEST_F(TweenTest, UnscaledTweenRunsAtTimeScaleZero) {
    float scaled = 0, unscaled = 0;
    Tweens::To([&] { return scaled; }, [&](float x) { scaled = x; }, 1.0f, 1.0f);
    // SetUpdate(true) makes the tween follow unscaled time, so it completes in ten steps while the
    // other one gets no time at all.
    Tweens::To([&] { return unscaled; }, [&](float x) { unscaled = x; }, 1.0f, 1.0f).SetUpdate(true);
    Time::SetTimeScale(0.0f);
    Step(10);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 1.0f);
}

TEST_F(TweenTest, TweenDiesWithItsObject) {
    GameObject* go = GameObject::Create("gone");
    Tweens::Move(go->transform(), Vec3(1, 2, 3), 1.0f);
    Step(1);
    Destroy(go);
    // One step is enough for the object to be destroyed and its tween dropped, though nobody
    // called Kill.
    Step(1);
    EXPECT_EQ(Engine::Get().tweens().ActiveCount(), 0);
    Step(10);  // and nothing touches the freed transform
}

TEST_F(TweenTest, DelayAndStartValueCapturedWhenItBegins) {
    GameObject* go = GameObject::Create("d");
    Tweens::MoveY(go->transform(), 4.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    Step(2);  // still waiting; meanwhile the object moves
    go->transform()->SetPosition(Vec3(0, 2, 0));
    Step(3);  // the 0.5 s delay is used up
    Step(5);  // 0.5 s into the tween, which started from where the object was then
    // The start value is read after the delay: from 2 to 4, half way is 3. Had it been read at
    // creation, when y was 0, the result would be 2.
    EXPECT_NEAR(go->transform()->position().y, 2.0f + 2.0f * 0.5f, 1e-3f);
}
