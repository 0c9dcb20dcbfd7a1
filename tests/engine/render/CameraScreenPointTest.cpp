/*
 * Checks that Camera::ScreenToWorldPoint is the inverse of CameraView::WorldToScreen for a moved
 * and turned camera.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderQueue.h"
#include "engine/ui/Screen.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CameraScreenPoint : public support::HeadlessEngineTest {};

TEST_F(CameraScreenPoint, AScreenPointAtADistanceIsSeenAtThatPixel) {
    Screen::Set(540, 960, 220.0f);
    GameObject* go = GameObject::Create("Camera");
    go->transform()->SetPosition({2.0f, 5.0f, -10.0f});
    go->transform()->SetEulerAngles({30.0f, 20.0f, 0.0f});
    Camera* cam = go->AddComponent<Camera>();
    // The aspect has to match the size given to Screen::Set, or x would not come back to the same
    // pixel.
    const CameraView view = cam->View(540.0f / 960.0f);
    for (const Vec3 p : {Vec3{270, 480, 6}, Vec3{40, 100, 3}, Vec3{500, 900, 12}}) {
        const Vec3 world = cam->ScreenToWorldPoint(p);
        const glm::vec3 back = view.WorldToScreen(world, 540, 960);  // y from the top
        EXPECT_NEAR(back.x, p.x, 0.01f);
        // Input y counts up from the bottom, so y = 100 comes back as 860 from the top.
        EXPECT_NEAR(960.0f - back.y, p.y, 0.01f);
    }
    // The screen centre lies straight ahead.
    const Vec3 ahead = cam->ScreenToWorldPoint({270, 480, 6});
    // (270, 480) is half of 540 by 960, so only the distance of 6 along forward remains.
    const Vec3 expected = go->transform()->position() + go->transform()->forward() * 6.0f;
    EXPECT_NEAR(glm::length(ahead - expected), 0.0f, 1e-4f);
}

}  // namespace
