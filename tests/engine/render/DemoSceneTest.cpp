/*
 * Loads the demo scene into a headless engine and checks what the render system makes of it. With
 * an offscreen GL backend, a screenshot is written to disk, loaded again and sampled at points
 * projected through the scene's own camera. With the null backend there are no pixels, so the
 * frame counters are checked instead. Both tests call Install before stepping, since it creates
 * the render system and loads the scene.
 */
#include "RenderTestUtil.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/HeadlessEngine.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

class DemoScene : public support::HeadlessEngineTest {
protected:
    // No empty scene: each test loads the demo scene.
    DemoScene() : HeadlessEngineTest({.assetRoot = test::AssetsDir().string(), .scene = ""}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        Engine::Get().scenes().SetBuildList({"demo"});
        RenderAssets::Instance().SetRoot(test::AssetsDir());
    }
    void TearDown() override {
        // The engine holds only a raw pointer to the render system, so its teardown runs while
        // that object is still alive.
        HeadlessEngineTest::TearDown();
        system_.reset();
    }

    void Install(std::unique_ptr<RenderBackend> backend) {
        system_ = std::make_unique<RenderSystem>(std::move(backend));
        Engine::Get().AddSystem(system_.get());
        Engine::Get().scenes().LoadSceneNow("demo");
    }
    // Looks at root objects only and returns the first match; a nested object gives nullptr.
    GameObject* Find(const std::string& name) {
        for (GameObject* root : Engine::Get().scenes().activeScene()->GetRootGameObjects()) {
            if (root->name() == name) {
                return root;
            }
        }
        return nullptr;
    }

    std::unique_ptr<RenderSystem> system_;
};

glm::vec3 PixelAt(const Image& img, glm::vec3 screen) {
    // Fractions are cut off and z is ignored, so a WorldToScreen result can be passed straight in.
    const uint8_t* p = img.At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
}

TEST_F(DemoScene, ScreenshotShowsFogSkyAndTheMarkerWhereItProjects) {
    std::string why;
    auto gl = test::OffscreenGL(540, 960, why);
    if (!gl) {
        GTEST_SKIP() << "no GL context: " << why;
    }
    Install(std::move(gl));
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "rookmarch_demo_shot.png";
    // A shot left by an earlier run could otherwise be loaded in place of this one.
    std::filesystem::remove(file);
    system_->RequestScreenshot(file, 3);
    Step(3);
    ASSERT_TRUE(system_->screenshotTaken()) << system_->screenshotError();
    ASSERT_EQ(system_->fatalError(), "");

    Image img;
    std::string err;
    ASSERT_TRUE(LoadImageFile(file, img, err)) << err;
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    size_t distinct = 0;
    // Samples every 97th pixel, about 5,300 of 518,400, and counts those whose RGB differs from
    // the first pixel; alpha is ignored. As 97 shares no factor with the width of 540, the samples
    // drift across the columns.
    for (size_t i = 4; i < img.pixels.size(); i += 4 * 97) {
        distinct += std::memcmp(&img.pixels[i], &img.pixels[0], 3) != 0;
    }
    EXPECT_GT(distinct, 100u) << "the frame is nearly uniform";

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // The aspect ratio must match the image size, or projected points would miss their pixels.
    const CameraView view = cam->View(540.0f / 960.0f);
    const glm::vec3 fog(RenderSettings::fogColor.r, RenderSettings::fogColor.g, RenderSettings::fogColor.b);
    // Sky above the horizon and the ground far down the track both read as fog.
    const glm::vec3 sky = PixelAt(img, {270, 5, 0});
    // Screen y grows downward, so the offset moves the sample two pixels nearer the camera.
    const glm::vec3 farGround = PixelAt(img, view.WorldToScreen({0, 0, 400}, 540, 960) + glm::vec3(0, 2, 0));
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(sky[k], fog[k], 0.02f) << "sky channel " << k;
        EXPECT_NEAR(farGround[k], fog[k], 0.03f) << "far ground channel " << k;
    }
    // The red crate in front of the crowd shows red where its centre projects.
    GameObject* marker = Find("Marker");
    ASSERT_NE(marker, nullptr);
    const glm::vec3 at = view.WorldToScreen(marker->transform()->position(), 540, 960);
    const glm::vec3 c = PixelAt(img, at);
    EXPECT_GT(c.r, c.g + 0.3f) << at.x << "," << at.y;
    EXPECT_GT(c.r, c.b + 0.3f) << at.x << "," << at.y;
    // A failed ASSERT returns before this point, so the image then stays on disk too.
    if (std::getenv("ROOKMARCH_KEEP_SHOTS") == nullptr) {
        std::filesystem::remove(file);
    }
}

// The same scene with no window: culling and batching still run and count the same draws.
TEST_F(DemoScene, NullBackendRunsTheSameSceneHeadless) {
    Install(std::make_unique<NullBackend>(glm::ivec2(540, 960)));
    Step(5);
    const FrameStats& s = system_->stats();
    EXPECT_EQ(s.cameras, 1u);
    EXPECT_GE(s.submitted, 200u * 2); // per man: one body (its parts merged into one instance) and a shadow
    EXPECT_GT(s.visible, 300u);
    EXPECT_GT(s.drawCalls, 3u);
    EXPECT_LE(s.drawCalls, 20u);
    EXPECT_EQ(s.drawCalls, s.batches);
    // Five frames have already run, so the single step below reaches frame 6.
    system_->RequestScreenshot(std::filesystem::temp_directory_path() / "never.png", 6);
    Step(1);
    EXPECT_FALSE(system_->screenshotTaken());
    EXPECT_NE(system_->screenshotError().find("null renderer"), std::string::npos);
}

} // namespace
} // namespace engine
