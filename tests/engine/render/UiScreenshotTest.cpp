/*
 * Draws a small UI with a real GL backend, reads the frame back and compares single pixels with
 * colours worked out by hand. The scene is drawn first and the UI over it, between BeginFrame and
 * EndFrame, and only then are the pixels read. Quad checks run with or without a font, while the
 * label checks come last and are skipped without one. A second test compiles the UI shader for the
 * running driver and then as GLSL ES.
 */
#include "RenderTestUtil.h"

#include "engine/render/GLBackend.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/UiFont.h"

#include <filesystem>

namespace engine {
namespace {

// Pixel at screen coordinates (origin bottom-left), as 0..255 RGB.
glm::ivec3 ScreenPixel(const Image& img, int x, int y) {
    // Image rows run from the top while screen y runs from the bottom: in a 240 pixel high image,
    // y = 0 is row 239.
    const uint8_t* p = img.At(x, img.height - 1 - y);
    return {p[0], p[1], p[2]};
}

// The tolerance applies to each channel on its own and absorbs rounding in the blending and the
// 8-bit target.
bool Near(glm::ivec3 a, glm::ivec3 b, int tolerance = 3) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::ivec3(tolerance)));
}

// A blue panel, a half-filled red bar on a grey track and a white "+450" over a dark scene, read back.
TEST(UiScreenshot, PanelBarAndLabelLandWhereTheyShould) {
    ROOKMARCH_REQUIRE_GL(gl, 320, 240);
    UiFont font(UiFont::DefaultPath());
    gl->SetUiFont(&font);

    // Quads are painted in the order they are added, so the track must come before the bar and the
    // panel before the veil.
    UiDrawList list;
    UiQuad panel;
    panel.screenRect = Rect{20, 140, 120, 80};
    panel.color = Color(0.1f, 0.2f, 0.9f, 1.0f);
    list.AddQuad(panel);
    UiQuad track;
    track.screenRect = Rect{20, 100, 200, 20};
    track.color = Color(0.5f, 0.5f, 0.5f, 1.0f);
    list.AddQuad(track);
    // Copying the track gives the bar the same rect, so the fill is measured over the full 200
    // pixels: half of it ends at x = 20 + 100 = 120.
    UiQuad bar = track;
    bar.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    bar.fillMethod = 1;
    bar.fillAmount = 0.5f;
    list.AddQuad(bar);
    // Half-transparent white over the panel's right part blends with it.
    UiQuad veil;
    veil.screenRect = Rect{100, 140, 40, 80};
    veil.color = Color(1.0f, 1.0f, 1.0f, 0.5f);
    list.AddQuad(veil);
    UiTextRun label;
    label.text = "+450";
    label.screenRect = Rect{160, 20, 140, 60};
    label.pixelSize = 48.0f;
    label.color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    label.alignment = 4;
    list.AddText(label);

    CameraView cam;
    cam.background = {0.0f, 0.0f, 0.0f, 1.0f};
    SceneLighting light;
    gl->BeginFrame();
    // The empty queue leaves just the black background, which is why the pixel left of the panel
    // is expected to be black.
    gl->DrawView(RenderQueue{}, cam, light);
    gl->DrawUi(list);
    gl->EndFrame();
    ASSERT_EQ(gl->FatalError(), "");
    Image img;
    std::string err;
    ASSERT_TRUE(gl->ReadPixels(img, err)) << err;
    // The picture is left in the temp directory for a look by eye; the checks use the image in
    // memory.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "rookmarch_ui_shot.png";
    ASSERT_TRUE(WritePng(file, img, err)) << err;

    // 0.1, 0.2 and 0.9 times 255 round to 26, 51 and 230, so the colours must arrive without any
    // gamma conversion.
    EXPECT_TRUE(Near(ScreenPixel(img, 50, 180), {26, 51, 230})) << "panel";
    // Half white over the panel: 0.5 * 255 + 0.5 * 26 is about 140 for red, and in the same way
    // 153 for green and 242 for blue.
    EXPECT_TRUE(Near(ScreenPixel(img, 120, 180), {140, 153, 242}, 4)) << "veil blended over the panel";
    EXPECT_TRUE(Near(ScreenPixel(img, 10, 180), {0, 0, 0})) << "left of the panel";
    EXPECT_TRUE(Near(ScreenPixel(img, 60, 110), {255, 0, 0})) << "filled half of the bar";
    // x = 115 and x = 125 lie on either side of the fill's edge at 120, which pins that edge to
    // within five pixels.
    EXPECT_TRUE(Near(ScreenPixel(img, 115, 110), {255, 0, 0})) << "just inside the fill";
    EXPECT_TRUE(Near(ScreenPixel(img, 125, 110), {128, 128, 128})) << "just past the fill: the track";
    EXPECT_TRUE(Near(ScreenPixel(img, 200, 110), {128, 128, 128})) << "empty half of the bar";
    EXPECT_EQ(gl->Stats().uiQuads, 4u);

    // The skip comes this late so that the quad checks above still count on a machine without the
    // font.
    if (!font.Ok()) {
        EXPECT_EQ(gl->Stats().uiGlyphs, 0u);
        GTEST_SKIP() << "no font at " << UiFont::DefaultPath() << "; the label was skipped";
    }
    EXPECT_EQ(gl->Stats().uiGlyphs, 4u);
    // The label's ink: bright pixels only inside its rect, spread over its width, centred.
    int bright = 0, outside = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    for (int y = 0; y < img.height; ++y) {
        // Starting at x = 150, ten pixels left of the label's rect, lets spill on that side be
        // seen. Together with y < 100 this keeps the panel, the veil and the bar out of the scan.
        for (int x = 150; x < img.width; ++x) {
            // On a black background red above 200 means nearly full white, so the faint
            // antialiased rims of the glyphs are ignored.
            if (ScreenPixel(img, x, y).r > 200 && y < 100) {
                const bool in = label.screenRect.Contains({static_cast<float>(x), static_cast<float>(y)});
                bright += in ? 1 : 0;
                outside += in ? 0 : 1;
                if (in) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
    }
    EXPECT_GT(bright, 150) << "the label is drawn";
    EXPECT_EQ(outside, 0) << "nothing spills out of the label's rect";
    EXPECT_GT(maxX - minX, 80) << "four glyphs wide";
    EXPECT_NEAR((minX + maxX) * 0.5f, label.screenRect.center().x, 4.0f) << "centred";
    EXPECT_NEAR((minY + maxY) * 0.5f, label.screenRect.center().y, 6.0f) << "digits sit in the middle";
    EXPECT_GT(maxY - minY, 25) << "about the height of 48 px digits";
    EXPECT_LT(maxY - minY, 48);
}

TEST(UiScreenshot, TheUiShaderCompilesAsGlslEs) {
    ROOKMARCH_REQUIRE_GL(gl, 16, 16);
    // The shader checks below are called on GLBackend itself, so the generic backend pointer has
    // to be cast down first.
    auto* backend = dynamic_cast<GLBackend*>(gl.get());
    ASSERT_NE(backend, nullptr);
    ShaderPtr ui = RenderAssets::Instance().GetShader("ui");
    // The result is the error text, so an empty string is success and a failure prints the
    // compiler's message.
    EXPECT_EQ(backend->PrepareShader(*ui), "");
    // There are three outcomes: "unsupported" skips the test, an empty string passes, and anything
    // else is an error text that the last check prints.
    const std::string es = backend->CheckEsCompatibility(*ui);
    if (es == "unsupported") {
        GTEST_SKIP() << "the driver cannot compile GLSL ES";
    }
    EXPECT_EQ(es, "");
}

} // namespace
} // namespace engine
