// What the player sees four seconds into a run: the shipped "gameplay" scene drawn by the real GL
// renderer offscreen (skipped where no GL context can be had), read back pixel by pixel.
#include "RunSceneFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderTestUtil.h"

#include <cstdlib>
#include <filesystem>

using engine::Vec3;

namespace {

constexpr int kWidth = 540, kHeight = 960;

Vec3 PixelAt(const engine::Image& img, const glm::vec3& screen) {
    const int x = std::clamp(static_cast<int>(screen.x), 0, img.width - 1);
    const int y = std::clamp(static_cast<int>(screen.y), 0, img.height - 1);
    const uint8_t* p = img.At(x, y);
    return Vec3(p[0], p[1], p[2]) / 255.0f;
}

bool OnScreen(const glm::vec3& s) { return s.z > 0 && s.x >= 0 && s.y >= 0 && s.x < kWidth && s.y < kHeight; }

// The track's floor: a light, nearly grey colour (the sky and the fog are a clear blue or orange).
bool TrackColoured(const Vec3& c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return lo > 0.5f && hi - lo < 0.16f;
}

// The crowd's blue.
bool CrowdColoured(const Vec3& c) { return c.b > 0.6f && c.b - c.r > 0.35f; }

}  // namespace

class RunScreenshotTest : public RunSceneTest {};

TEST_F(RunScreenshotTest, FourSecondsInTheTrackAndTheCrowdFillThePicture) {
    ROOKMARCH_REQUIRE_GL(gl, kWidth, kHeight);
    engine::RenderAssets::Instance().SetRoot(support::AssetsDir());
    engine::RenderSystem render(std::move(gl));
    engine::Engine::Get().AddSystem(&render);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "rookmarch_run_shot.png";
    std::filesystem::remove(file);

    Load(2);  // level 3 of the table: recruits in lines first
    render.RequestScreenshot(file, 240);
    Step();   // the scene comes up: the screens show their menu
    Press();  // a finger held from then on, as --hold-finger holds it
    Step(239);
    engine::Engine::Get().RemoveSystem(&render);
    ASSERT_TRUE(render.screenshotTaken()) << render.screenshotError();

    engine::Image img;
    std::string error;
    ASSERT_TRUE(engine::LoadImageFile(file, img, error)) << error;
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    const engine::CameraView view = engine::Camera::main()->View(static_cast<float>(kWidth) / kHeight);

    // Not a picture of the sky: most of it is something other than the fog colour.
    const Vec3 fog(engine::RenderSettings::fogColor.r, engine::RenderSettings::fogColor.g,
                   engine::RenderSettings::fogColor.b);
    int fogLike = 0, samples = 0;
    for (int y = 0; y < kHeight; y += 16)
        for (int x = 0; x < kWidth; x += 16, ++samples)
            fogLike += glm::length(PixelAt(img, {x, y, 1}) - fog) < 0.06f;
    EXPECT_LT(fogLike, samples / 2) << fogLike << " of " << samples << " samples are fog";

    // The floor just behind the rearmost runner, where nobody stands, shows the track's colour.
    float rear = 1e9f;
    for (const Stridewell::Controller* c : gm->playersList) rear = std::min(rear, c->transform()->position().z);
    // Its checker shows there too: the light is not so strong that the floor burns out to white.
    float darkest = 1.0f, lightest = 0.0f;
    for (float x = -4.0f; x <= 4.0f; x += 0.625f) {
        const glm::vec3 at = view.WorldToScreen({x, 0.0f, rear - 1.5f}, kWidth, kHeight);
        ASSERT_TRUE(OnScreen(at)) << "floor at x " << x;
        const Vec3 c = PixelAt(img, at);
        EXPECT_TRUE(TrackColoured(c)) << "floor at x " << x << ": " << c.r << ", " << c.g << ", " << c.b;
        EXPECT_LT(std::max({c.r, c.g, c.b}), 0.98f) << "floor at x " << x << " is burnt out";
        const float luma = (c.r + c.g + c.b) / 3.0f;
        darkest = std::min(darkest, luma);
        lightest = std::max(lightest, luma);
    }
    EXPECT_GT(lightest - darkest, 0.03f) << "no checker on the floor";

    // The running crowd shows in its blue where each member's chest projects.
    int members = 0, blue = 0;
    for (const Stridewell::Controller* c : gm->playersList) {
        const glm::vec3 at = view.WorldToScreen(c->transform()->position() + Vec3(0, 1.05f, 0), kWidth, kHeight);
        if (!OnScreen(at)) continue;
        ++members;
        blue += CrowdColoured(PixelAt(img, at));
    }
    EXPECT_GE(members, 6);
    EXPECT_GE(blue * 10, members * 7) << blue << " of " << members << " members show blue";

    if (std::getenv("ROOKMARCH_KEEP_SHOTS") == nullptr) std::filesystem::remove(file);
}
