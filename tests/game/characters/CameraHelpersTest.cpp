// The camera boom that keeps the camera out of walls, and the two debug helpers beside it.
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/characters/FpsCounter.h"
#include "game/characters/SpringArm.h"
#include "game/characters/TestHelper.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using Stridewell::SpringArm;

namespace {

// Fixture for the boom and debug helper tests. Frames are fixed at 0.02 s, so step counts convert
// straight to time: Step(100) is 2 s.
class CameraHelpersTest : public support::HeadlessEngineTest {
protected:
    CameraHelpersTest() : HeadlessEngineTest({.assetRoot = "", .seed = 5, .frameDt = 0.02f, .scene = "camera"}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        engine::PhysicsWorld::Install();
    }

    // A wall 1 m thick whose near face is `distance` behind the boom (the boom looks along +z, so
    // it reaches back along -z).
    void Wall(float distance, const char* layer = "Ground") {
        GameObject* go = GameObject::Create("Wall");
        go->SetLayer(engine::Layers::NameToLayer(layer));
        // The box is 1 m thick and placed by its centre, hence the extra half metre: at distance 3
        // the centre is at z = -3.5 and the near face at z = -3. Ten metres of height take in the
        // boom at y = 2.
        go->transform()->SetPosition({0, 0, -distance - 0.5f});
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = {10, 10, 1};
        // The size is written after the collider was added, so the box is switched off and on once
        // its shape is final.
        box->SetEnabled(false);
        box->SetEnabled(true);
    }

    // A boom at (0, 2, 0) with its socket; a camera under the socket when `withCamera`.
    SpringArm* Boom(std::vector<std::string> mask, float speedDamp = 0.0f, bool withCamera = false) {
        GameObject* go = GameObject::Create("Boom");
        // Kept inactive until the arm, its socket and the optional camera are wired up, so the arm
        // first becomes active with its fields filled in.
        go->SetActive(false);
        go->transform()->SetPosition({0, 2, 0});
        GameObject* socket = GameObject::Create("Socket", go->transform());
        auto* arm = go->AddComponent<SpringArm>();
        arm->TargetLength = 6.0f;
        arm->SpeedDamp = speedDamp;
        arm->CollisionMask = std::move(mask);
        arm->CollisionSocket = engine::Ref<engine::Transform>(socket->transform());
        if (withCamera) {
            auto* cam = GameObject::Create("Camera", socket->transform())->AddComponent<engine::Camera>();
            cam->fieldOfView = 60.0f;
            cam->nearClipPlane = 0.3f;
            cam->SetAspect(1.0f);
            arm->Camera = engine::Ref<engine::Camera>(cam);
        }
        go->SetActive(true);
        return arm;
    }
    // Local to the boom, so it is negative while the socket is drawn out behind: a length of 2.75
    // reads as -2.75.
    static float SocketZ(const SpringArm* arm) { return arm->CollisionSocket->localPosition().z; }
};

}  // namespace

TEST_F(CameraHelpersTest, TheBoomShortensToTheFirstObstructingLayerAndNoOther) {
    struct Case {
        const char* what;
        std::vector<std::string> mask;
        float wallAt;  // < 0: no wall
        float length;
    };
    // The probe stops when its surface touches the wall, so the boom ends one radius short: 3 -
    // 0.25 = 2.75.
    const float r = 0.25f;  // the probe's default radius
    const Case cases[] = {
        {"empty mask, wall in the way", {}, 3.0f, 6.0f},
        {"wall on another layer", {"Obstacle"}, 3.0f, 6.0f},
        {"nothing in the way", {"Ground"}, -1.0f, 6.0f},
        {"wall at 3 m", {"Ground"}, 3.0f, 3.0f - r},
        {"wall past the full length", {"Ground"}, 8.0f, 6.0f},
        {"wall at 1 m, one of two layers", {"Obstacle", "Ground"}, 1.0f, 1.0f - r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh scene, or the wall of an earlier row would still stand in the way.
        // The framework's own TearDown then closes the last one.
        TearDown();
        SetUp();
        if (c.wallAt >= 0) Wall(c.wallAt);
        SpringArm* arm = Boom(c.mask);
        Step();
        EXPECT_NEAR(arm->length(), c.length, 1e-3f);
        // With SpeedDamp 0 the socket reaches the new length in the very same frame.
        EXPECT_NEAR(SocketZ(arm), -c.length, 1e-3f);
    }
}

TEST_F(CameraHelpersTest, WithACameraTheProbeIsTheNearPlaneAndTheCameraSitsBehindTheSocket) {
    Wall(3.0f);
    SpringArm* arm = Boom({"Ground"}, 0.0f, true);
    Step();
    // tan(30 degrees) x 0.3 for both half extents of a square picture.
    const float h = std::tan(30.0f * 3.14159265f / 180.0f) * 0.3f;
    // The radius reaches the corner of the near plane: h is about 0.173, so the corner lies about
    // 0.245 from the middle. This replaces the 0.25 used without a camera.
    EXPECT_NEAR(arm->CollisionRadius, std::sqrt(2.0f) * h, 1e-4f);
    EXPECT_NEAR(arm->length(), 3.0f - arm->CollisionRadius, 1e-3f);
    const Vec3 cam = arm->Camera->transform()->localPosition();
    // Set back by exactly nearClipPlane, so the near plane passes through the socket, the point
    // that the probe has kept off the wall.
    EXPECT_NEAR(cam.z, -0.3f, 1e-6f);
    EXPECT_NEAR(cam.x, 0.0f, 1e-6f);
}

TEST_F(CameraHelpersTest, TheSocketEasesWithSpeedDampAndComesBackWhenTheWayClears) {
    SpringArm* arm = Boom({"Ground"}, 0.3f);
    // Two seconds let the damped socket settle at full length before the wall appears, so the
    // easing starts from a known -6.
    Step(100);
    EXPECT_NEAR(SocketZ(arm), -6.0f, 1e-3f);
    Wall(2.0f);
    Step();
    // The length itself is not damped: it drops to 2 - 0.25 = 1.75 in one frame, and only the
    // socket lags behind it.
    EXPECT_NEAR(arm->length(), 1.75f, 1e-3f);
    EXPECT_LT(SocketZ(arm), -1.75f) << "a damped socket does not jump";
    EXPECT_GT(SocketZ(arm), -6.0f);
    Step(100);
    EXPECT_NEAR(SocketZ(arm), -1.75f, 1e-3f);
}

TEST_F(CameraHelpersTest, FpsCounterWritesFramesPerSecondTwiceASecondWhileItsTextIsOn) {
    GameObject* go = GameObject::Create("Fps");
    go->SetActive(false);
    auto* text = GameObject::Create("Label", go->transform())->AddComponent<engine::Text>();
    text->text = "-";
    go->AddComponent<Stridewell::FpsCounter>();
    go->SetActive(true);
    Step(20);  // 0.4 s of 0.02 s frames
    EXPECT_EQ(text->text, "-");
    Step(7);  // the first reading also counts the frame that passed its deadline
    EXPECT_NE(text->text, "-");
    // The placeholder is put back so that the next write can be told from the previous one.
    text->text = "-";
    // 24 frames are 0.48 s, just short of the half second; the 25th completes it, and frames of
    // 0.02 s read as 50 a second.
    Step(24);
    EXPECT_EQ(text->text, "-");
    Step(1);
    EXPECT_EQ(text->text, "50");
    text->SetEnabled(false);
    text->text = "off";
    // 1.2 s is time enough for two readings, so an unchanged text shows that none was written.
    Step(60);
    EXPECT_EQ(text->text, "off");
}

TEST_F(CameraHelpersTest, TestHelperSetsTheFrameRateAndTogglesSlowMotion) {
    GameObject* go = GameObject::Create("Helper");
    go->SetActive(false);
    auto* helper = go->AddComponent<Stridewell::TestHelper>();
    helper->_targetFrameRate = 30;
    helper->_slowMotion = 0.25f;
    go->SetActive(true);
    // Read without a Step in between: activating the helper is enough to apply the frame rate.
    EXPECT_EQ(engine::Time::targetFrameRate(), 30);
    helper->ToggleSlowMotion();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.25f);
    helper->ToggleSlowMotion();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    engine::Time::SetTimeScale(0.5f);  // slowed by something else: back to normal
    helper->ToggleSlowMotion();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}
