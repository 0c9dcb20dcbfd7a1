// The run's look on the shipped "gameplay" scene: the fog and sky by level parity, the camera that
// follows the running crowd, and the two scripted moves the castle finale plays.
#include "RunSceneFixture.h"

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/characters/PlayerCamera.h"
#include "game/characters/SpringArm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using engine::Vec3;
using rookmarch::managers::GameplayManager;
using Stridewell::PlayerCamera;
using Stridewell::State;

namespace {

// The tolerance bounds the straight-line distance between the points, not the error on each axis.
// The comparison is strict, so a tolerance of 0 would fail even for equal points.
void ExpectNear(const Vec3& a, const Vec3& b, float tolerance, const char* what) {
    EXPECT_LT(glm::length(a - b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                             << ", " << b.y << ", " << b.z << ")";
}

float AngleBetween(const engine::Quat& a, const engine::Quat& b) { return engine::math::Angle(a, b); }

}  // namespace

// Both shortcuts go through gm on each call, so they work only after Load has set it, and they
// follow the new scene when a test loads again.
class RunCameraTest : public RunSceneTest {
protected:
    PlayerCamera* Rig() const { return gm->_playerCamera(); }
    engine::Transform* Pivot() const { return Rig()->Pivot.Get(); }

    // (smallest x + largest x) / 2 and the smallest z of the members in Run.
    Vec3 SpreadAndRear() const {
        // Opposite extremes make the first running member replace all three values. With nobody in
        // Run the x extremes cancel to 0 and z stays at the largest float, so callers need at
        // least one runner. Members at x -1 and 3 give 1, however many stand between them.
        float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX;
        for (const Stridewell::Controller* c : gm->playersList) {
            if (c->state != State::Run) continue;
            const Vec3 p = c->transform()->position();
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
        }
        return {(minX + maxX) / 2, 0.0f, minZ};
    }
};

TEST_F(RunCameraTest, FogAndSkyTakeTheColourOfTheLevelParity) {
    const auto& colours = data->gameConfig->fogColors;
    ASSERT_GE(colours.size(), 2u);
    // Even levels take colour 0 and odd ones colour 1: level 5 gives 5 & 1 = 1, level 2 gives 0.
    // The size check above keeps both indices in range.
    for (int level : {0, 1, 2, 5}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Load(level);
        const engine::Color expected = colours[static_cast<size_t>(level & 1)];
        EXPECT_EQ(engine::RenderSettings::fogColor, expected);
        ASSERT_NE(Rig()->Camera.Get(), nullptr);
        EXPECT_EQ(Rig()->Camera->backgroundColor, expected);
        // The colours are compared straight after the load, but the density only once a frame has
        // run.
        Step();
        EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity, PlayerCamera::kRunFogDensity);
    }
}

TEST_F(RunCameraTest, StaysForTheMenuThenFollowsTheSpreadAndTheRearmostRunner) {
    Load(0);
    engine::Transform* rig = Rig()->Rig.Get();
    ASSERT_NE(rig, nullptr);
    // Copies taken before the first frame, so any drift during the menu shows against them.
    const Vec3 rigAtStart = rig->position(), pivotAtStart = Pivot()->localPosition();
    Step(60);  // the menu: nobody has touched the screen
    ExpectNear(rig->position(), rigAtStart, 1e-5f, "rig in the menu");
    ExpectNear(Pivot()->localPosition(), pivotAtStart, 1e-5f, "pivot in the menu");

    Press();
    // 150 frames are 2.5 seconds, by which time the pivot must have settled to within 0.01.
    Step(150);
    ExpectNear(Pivot()->localPosition(), Rig()->_originPivotPos, 0.01f, "pivot eased into the run framing");
    // Measured after the stepping, because the crowd keeps moving and the rig must match where it
    // is now.
    const Vec3 target = SpreadAndRear();
    EXPECT_NEAR(rig->position().x, target.x, 0.3f);
    EXPECT_NEAR(rig->position().z, target.z, 2.0f);  // the smoothing trails a running crowd a little
    EXPECT_LT(rig->position().z, target.z + 0.01f) << "never ahead of the rearmost runner";
    EXPECT_FLOAT_EQ(rig->position().y, rigAtStart.y);

    // A runner far ahead does not pull the camera on; a member that stopped running far behind
    // does not hold it back.
    auto* ahead = gm->playersList.front();
    auto* stopped = gm->playersList.back();
    ahead->transform()->SetPosition(ahead->transform()->position() + Vec3(0, 0, 25));
    // Leaving Run also takes this member out of SpreadAndRear, so the target computed below
    // ignores it just as the camera has to.
    stopped->state = State::Attack_2;
    stopped->transform()->SetPosition(stopped->transform()->position() - Vec3(0, 0, 25));
    Step(60);
    const Vec3 now = SpreadAndRear();
    EXPECT_NEAR(rig->position().z, now.z, 2.0f);
    // The two members were moved 25 away from their places, one forward and one back. Asking for
    // only 15 leaves 10 for the crowd's own depth and the trailing of the rig, while still failing
    // if the camera had chased either of them.
    EXPECT_LT(rig->position().z, ahead->transform()->position().z - 15.0f);
    EXPECT_GT(rig->position().z, stopped->transform()->position().z + 15.0f);
}

TEST_F(RunCameraTest, CastleApproachMovesInOverTwoSecondsAndTheFollowNeverResumes) {
    Load(0);
    Press();
    Step(60);
    PlayerCamera* camera = Rig();
    const engine::Transform* framing = camera->onCastlePos.Get();
    ASSERT_NE(framing, nullptr);
    ASSERT_NE(castle->CastleTransform(), nullptr);
    const Vec3 castleAt = castle->CastleTransform()->position();
    // The framing is copied before the move starts. Position is compared in local space and
    // rotation in world space, here and in the checks below.
    const Vec3 framingLocal = framing->localPosition();
    const engine::Quat framingRotation = framing->rotation();

    // Called directly, so the move is tested without waiting for the crowd to reach the castle.
    camera->CameraOnAttack();
    EXPECT_TRUE(camera->stopPivot);
    Step(60);  // halfway: on the way, not there
    // The goal takes height and depth from the castle but keeps x at 0, whatever the castle's own
    // x is.
    EXPECT_GT(glm::length(camera->transform()->position() - Vec3(0, castleAt.y, castleAt.z)), 1.0f);
    // With the 60 frames before, this makes 121, one more than the 120 frames of two seconds, so
    // the end of the move has surely been reached.
    Step(61);
    ExpectNear(camera->transform()->position(), Vec3(0.0f, castleAt.y, castleAt.z), 1e-3f, "rig at the castle, x 0");
    ExpectNear(Pivot()->localPosition(), framingLocal, 1e-3f, "pivot at the castle framing");
    EXPECT_LT(AngleBetween(Pivot()->rotation(), framingRotation), 0.05f);
    EXPECT_NEAR(engine::RenderSettings::fogDensity, PlayerCamera::kAttackFogDensity, 1e-5f);

    const Vec3 held = camera->transform()->position();
    // The finger is still down, so a follow that resumed would carry the rig off within these two
    // seconds.
    Step(120);  // the crowd runs on; the camera stays
    ExpectNear(camera->transform()->position(), held, 1e-5f, "no follow after the approach");
}

TEST_F(RunCameraTest, VictoryShotZoomsInOverOneSecond) {
    Load(0);
    Press();
    Step(60);
    PlayerCamera* camera = Rig();
    engine::Camera* lens = camera->Camera.Get();
    ASSERT_NE(lens, nullptr);
    camera->CameraOnWin();
    // One frame more than the 60 of a full second, so the checks read the finished shot and not
    // its last step.
    Step(61);
    EXPECT_NEAR(lens->fieldOfView, PlayerCamera::kWinFieldOfView, 1e-3f);
    ExpectNear(Pivot()->localPosition(), camera->_localWinPosition, 1e-3f, "pivot at the victory framing");
    EXPECT_LT(AngleBetween(Pivot()->rotation(), engine::Quat(1, 0, 0, 0)), 0.05f);
    EXPECT_NEAR(camera->transform()->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(engine::RenderSettings::fogDensity, PlayerCamera::kWinFogDensity, 1e-5f);
    // Taken once the zoom has ended; from here any movement could only come from the follow.
    const Vec3 held = camera->transform()->position();
    Step(60);
    ExpectNear(camera->transform()->position(), held, 1e-5f, "no follow after the victory shot");
}

// The run's camera hangs on a spring arm under the pivot: with the way clear it sits where the
// framing puts it; through the castle approach no castle wall, tower or gate comes inside its near
// plane; and a wall set across the boom pulls the camera in front of it.
TEST_F(RunCameraTest, TheSpringArmKeepsTheCameraOutOfTheCastle) {
    Load(0);
    Stridewell::SpringArm* arm = Pivot()->gameObject()->GetComponentInChildren<Stridewell::SpringArm>();
    ASSERT_NE(arm, nullptr);
    ASSERT_EQ(arm->Camera.Get(), Rig()->Camera.Get());
    const uint32_t ground = engine::Layers::Mask("Ground");
    Press();
    Step(60);
    EXPECT_NEAR(arm->length(), arm->TargetLength, 1e-4f) << "nothing behind the camera on the open track";
    const float fullReach = glm::length(Rig()->Camera->transform()->position() - arm->transform()->position());
    EXPECT_NEAR(fullReach, 11.0f, 1e-3f) << "the framing the rig had before the arm";

    Rig()->CameraOnAttack();
    std::vector<engine::Collider*> inside;
    for (int frame = 0; frame < 150; ++frame) {
        Step();
        const Vec3 socket = arm->CollisionSocket->position();
        EXPECT_EQ(engine::Physics::OverlapSphere(socket, arm->CollisionRadius * 0.9f, inside, ground, false), 0)
            << "frame " << frame << ": the near plane is inside " << inside.front()->gameObject()->name();
    }

    // A wall across the boom, 4 m behind the pivot.
    const Vec3 back = -arm->transform()->forward();
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->SetLayer(engine::Layers::NameToLayer("Ground"));
    wall->transform()->SetPosition(arm->transform()->position() + back * 4.5f);
    wall->transform()->SetRotation(arm->transform()->rotation());
    auto* box = wall->AddComponent<engine::BoxCollider>();
    box->size = {20, 20, 1};
    box->SetEnabled(false);
    box->SetEnabled(true);
    Step(60);
    EXPECT_NEAR(arm->length(), 4.0f - arm->CollisionRadius, 0.01f);
    const float reach = glm::dot(arm->CollisionSocket->position() - arm->transform()->position(), back);
    EXPECT_LT(reach, 4.0f) << "the socket stays in front of the wall";
}
