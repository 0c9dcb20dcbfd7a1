/*
 * Checks the camera shake frame by frame, and that a billboard keeps the main camera's
 * orientation. A shake is driven by two static values, a duration and an amount, which the tests
 * set directly or through a CameraShakeStarter. The camera jitters while both are left and is back
 * at rest once the amount is used up. The shake tests let the starting amount run out before they
 * set their own values. Run() then records the distance from rest after each frame, and the tests
 * read their timings from that trace.
 */
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/effects/CameraFacingBillboard.h"
#include "game/effects/CameraShake.h"
#include "tests/game/effects/EffectsTestFixture.h"

#include <algorithm>
#include <vector>

using engine::Vec3;

namespace {

// One frame at 60 a second, so 30 frames make half a second and the tolerance of 2.5f * kDt used
// below is about 0.04 s.
constexpr float kDt = 1.0f / 60.0f;

struct Shaken {
    engine::GameObject* rig;
    engine::GameObject* cam;
    CameraShake* shake;
};

// A camera under a rig, as the player camera sits; the shaker moves the camera's local position.
Shaken MakeShaker() {
    // With the rig at z 40, the camera's local (0, 9, -14) is (0, 9, 26) in the world, so mixing
    // up local and world positions would fail the tests.
    engine::GameObject* rig = engine::GameObject::Create("CameraRig");
    rig->transform()->SetPosition(Vec3(0, 0, 40));
    engine::GameObject* cam = engine::GameObject::Create("Main Camera", rig->transform());
    cam->transform()->SetLocalPosition(Vec3(0, 9, -14));
    auto* shake = cam->AddComponent<CameraShake>();
    return {rig, cam, shake};
}

struct Trace {
    std::vector<float> offsets;  // distance from the rest position after each frame
    float lastMove = -1;         // time of the last frame that moved the camera away from rest
    float backAt = -1;           // first time the camera sat at rest again
};

}  // namespace

class CameraShakeTest : public EffectsTest {
protected:
    // Measures after each step, so offsets[i] belongs to frame i + 1. The rest position comes from
    // the shaker, not from where the camera happens to stand.
    Trace Run(const Shaken& s, int frames) {
        Trace tr;
        Vec3 prev = s.cam->transform()->localPosition();
        const Vec3 rest = s.shake->restPosition();
        for (int i = 1; i <= frames; ++i) {
            Step(1, kDt);
            const Vec3 p = s.cam->transform()->localPosition();
            const float off = glm::length(p - rest);
            tr.offsets.push_back(off);
            // A camera held still away from rest does not count as moving, so lastMove marks the
            // end of the jitter and not the end of the hold.
            if (p != prev && off != 0.0f) tr.lastMove = i * kDt;
            if (off == 0.0f && tr.backAt < 0 && i > 1) tr.backAt = i * kDt;
            // Leaving rest discards an earlier return, so backAt ends as the start of the final
            // stretch at rest, or -1 if the run ends displaced.
            if (off != 0.0f) tr.backAt = -1;
            prev = p;
        }
        return tr;
    }
};

// The amount shrinks by the time passed, so 0.5 lasts 0.5 s, or 30 frames, of the 1 s asked for.
// The unused half second of duration must be zeroed along with it.
TEST_F(CameraShakeTest, TheAmountRunningOutEndsTheShakeFirst) {
    Shaken s = MakeShaker();
    EXPECT_EQ(s.shake->camTransform.Get(), s.cam->transform()) << "shakes its own transform when unset";
    Step(60, kDt);  // the initial amount runs down unseen
    ASSERT_EQ(CameraShake::shakeAmount, 0.0f);

    CameraShake::shakeDuration = 1.0f;
    CameraShake::shakeAmount = 0.5f;
    Trace tr = Run(s, 90);
    // Jitter within the shrinking radius, for about half a second.
    for (size_t i = 0; i < tr.offsets.size(); ++i) EXPECT_LE(tr.offsets[i], std::max(0.0f, 0.5f - i * kDt) + 1e-4f);
    EXPECT_GT(tr.offsets[5], 0.0f);
    EXPECT_NEAR(tr.lastMove, 0.5f, 2.5f * kDt);
    EXPECT_NEAR(tr.backAt, 0.5f, 2.5f * kDt);
    EXPECT_EQ(s.cam->transform()->localPosition(), Vec3(0, 9, -14));
    EXPECT_EQ(CameraShake::shakeDuration, 0.0f);
    EXPECT_EQ(CameraShake::shakeAmount, 0.0f);
}

TEST_F(CameraShakeTest, WhenTimeRunsOutFirstTheLastJitterStaysUntilTheAmountIsUsedUp) {
    Shaken s = MakeShaker();
    Step(60, kDt);
    CameraShake::shakeDuration = 0.2f;
    CameraShake::shakeAmount = 1.0f;
    Trace tr = Run(s, 90);
    // Moves for about 0.2 s, then holds still away from rest, then snaps back at about 1 s.
    EXPECT_NEAR(tr.lastMove, 0.2f, 2.5f * kDt);
    // About index 36, some 0.6 s in: well past the 0.2 s of jitter, and ten frames later still
    // short of the return at 1 s. Exactly equal offsets there mean that no new jitter was applied.
    const int hold = static_cast<int>(0.6f / kDt);
    EXPECT_GT(tr.offsets[hold], 0.0f);
    EXPECT_EQ(tr.offsets[hold], tr.offsets[hold + 10]);
    EXPECT_NEAR(tr.backAt, 1.0f, 2.5f * kDt);
    EXPECT_EQ(s.cam->transform()->localPosition(), Vec3(0, 9, -14));
}

TEST_F(CameraShakeTest, DurationAloneAfterTheAmountRanDownDoesNothing) {
    Shaken s = MakeShaker();
    // 50 frames are about 0.83 s, enough for 0.7 to reach zero.
    Trace warmUp = Run(s, 50);  // 0.7 runs down without moving anything (no duration)
    for (float off : warmUp.offsets) EXPECT_EQ(off, 0.0f);
    ASSERT_EQ(CameraShake::shakeAmount, 0.0f);

    CameraShake::shakeDuration = 1.0f;
    Step(1, kDt);
    EXPECT_EQ(CameraShake::shakeDuration, 0.0f) << "cleared at once";
    EXPECT_EQ(s.cam->transform()->localPosition(), Vec3(0, 9, -14));

    // At rest the camera's local position is pinned every frame.
    s.cam->transform()->SetLocalPosition(Vec3(3, 3, 3));
    Step(1, kDt);
    EXPECT_EQ(s.cam->transform()->localPosition(), Vec3(0, 9, -14));
}

TEST_F(CameraShakeTest, StarterWritesItsValuesOnItsFirstFrame) {
    Shaken s = MakeShaker();
    Step(60, kDt);
    auto* starter = engine::GameObject::Create("Boom")->AddComponent<CameraShakeStarter>();
    starter->duration = 0.4f;
    starter->amount = 0.25f;
    // Filling in the starter's fields writes nothing yet. The shared values change on a later
    // frame, so the fields can still be set after AddComponent.
    EXPECT_EQ(CameraShake::shakeDuration, 0.0f);
    Trace tr = Run(s, 3);
    EXPECT_GT(tr.offsets.back(), 0.0f);
    EXPECT_LE(tr.offsets.back(), 0.25f);
}

TEST_F(CameraShakeTest, AStarterTakenOutOfAPoolAgainShakesAgain) {
    Shaken s = MakeShaker();
    Step(60, kDt);
    engine::GameObject* boom = engine::GameObject::Create("Boom");
    auto* starter = boom->AddComponent<CameraShakeStarter>();
    starter->duration = 0.3f;
    starter->amount = 0.3f;
    Run(s, 60);
    ASSERT_EQ(CameraShake::shakeAmount, 0.0f) << "the first shake has run out";
    boom->SetActive(false);
    Step(5, kDt);
    boom->SetActive(true);  // as a pooled effect comes back out
    // Read before any step: switching the object back on writes the values at once, without
    // waiting for a frame.
    EXPECT_FLOAT_EQ(CameraShake::shakeDuration, 0.3f);
    EXPECT_FLOAT_EQ(CameraShake::shakeAmount, 0.3f);
    Trace tr = Run(s, 3);
    EXPECT_GT(tr.offsets.back(), 0.0f);
}

TEST_F(CameraShakeTest, AShakeDrawsNoneOfTheGamesRandomNumbers) {
    // Shaken or not, the game deals the same numbers next: a shake is only looked at.
    Shaken s = MakeShaker();
    Step(60, kDt);
    engine::Random::InitState(99);
    Run(s, 20);
    // The reference number after 20 still frames. The second pass repeats the seed and the frame
    // count, so only the shake differs.
    const uint64_t quiet = engine::Random::NextU64();

    engine::Random::InitState(99);
    CameraShake::shakeDuration = 0.5f;
    CameraShake::shakeAmount = 0.5f;
    Trace tr = Run(s, 20);
    // Proves the camera did shake; without it the comparison below could pass on two quiet runs.
    EXPECT_GT(tr.offsets[3], 0.0f);
    EXPECT_EQ(engine::Random::NextU64(), quiet);
}

TEST_F(CameraShakeTest, BillboardTakesTheMainCameraOrientationUnderARotatedParent) {
    engine::GameObject* camGo = engine::GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->AddComponent<engine::Camera>();
    camGo->transform()->SetPosition(Vec3(0, 9, -14));
    camGo->transform()->SetEulerAngles(Vec3(28, 15, 0));

    // The parent is turned and scaled, so copying the camera's rotation into the bar's local one
    // would come out wrong; the world rotations have to match.
    engine::GameObject* enemy = engine::GameObject::Create("Boss");
    enemy->transform()->SetEulerAngles(Vec3(0, 130, 20));
    enemy->transform()->SetLocalScale(Vec3(2, 2, 2));
    engine::GameObject* bar = engine::GameObject::Create("HealthBar", enemy->transform());
    bar->transform()->SetLocalPosition(Vec3(0, 2.5f, 0));
    bar->AddComponent<CameraFacingBillboard>();

    Step(2, kDt);
    EXPECT_NEAR(engine::math::Angle(bar->transform()->rotation(), camGo->transform()->rotation()), 0.0f, 0.05f);

    // It keeps up as the camera turns.
    camGo->transform()->SetEulerAngles(Vec3(10, -40, 0));
    enemy->transform()->SetEulerAngles(Vec3(0, 10, 0));
    Step(1, kDt);
    EXPECT_NEAR(engine::math::Angle(bar->transform()->rotation(), camGo->transform()->rotation()), 0.0f, 0.05f);
}

// With no main camera to copy, the label must keep its own 45 degree turn.
TEST_F(CameraShakeTest, BillboardWithoutACameraStaysPut) {
    engine::GameObject* label = engine::GameObject::Create("Label");
    label->transform()->SetEulerAngles(Vec3(0, 45, 0));
    label->AddComponent<CameraFacingBillboard>();
    const engine::Quat before = label->transform()->rotation();
    Step(3, kDt);
    EXPECT_NEAR(engine::math::Angle(label->transform()->rotation(), before), 0.0f, 1e-3f);
}
