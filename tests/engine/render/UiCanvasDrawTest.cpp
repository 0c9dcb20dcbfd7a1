#include "RenderTestUtil.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiFont.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"
#include "tests/support/HeadlessEngine.h"

#include <filesystem>

namespace engine {
namespace {

// A canvas scene drawn by the render system: the screenshot of the very first frame already holds the
// UI, sprites stand upright and the text sits in its box.
class UiCanvasDraw : public support::HeadlessEngineTest {
protected:
    UiCanvasDraw() : HeadlessEngineTest({.assetRoot = "", .scene = "ui"}) {}

    void TearDown() override {
        HeadlessEngineTest::TearDown();
        system_.reset();
    }
    GameObject* Box(const char* name, Rect r) {
        GameObject* go = GameObject::Create(name, canvas_->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
        rt->pivot = {0.0f, 0.0f};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return go;
    }

    std::unique_ptr<RenderSystem> system_;
    GameObject* canvas_ = nullptr;
};

TEST_F(UiCanvasDraw, TheFirstFrameShowsAnUprightSpriteAndTheScore) {
    ROOKMARCH_REQUIRE_GL(gl, 270, 480);
    // Top half red, bottom half green: a sprite drawn upside down cannot pass.
    Image pixels;
    pixels.width = 4;
    pixels.height = 4;
    pixels.pixels.resize(64);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = pixels.At(x, y);
            p[0] = y < 2 ? 255 : 0;
            p[1] = y < 2 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    }
    auto sprite = std::make_shared<Texture>("halves", pixels, TextureFilter::Nearest, TextureWrap::Clamp);

    system_ = std::make_unique<RenderSystem>(std::move(gl));
    Engine::Get().AddSystem(system_.get());
    Screen::Set(270, 480, 220.0f); // a quarter of the 1080 x 1920 reference
    canvas_ = GameObject::Create("Canvas");
    canvas_->AddComponent<RectTransform>();
    canvas_->AddComponent<Canvas>();
    // A black backdrop first: later siblings draw over it.
    Box("Backdrop", {0, 0, 1080, 1920})->AddComponent<UiImage>()->color = Color::Black();
    auto* image = Box("Sprite", {100, 1000, 400, 400})->AddComponent<UiImage>();
    image->sprite = Sprite::Whole(sprite);
    auto* text = Box("Score", {0, 200, 1080, 300})->AddComponent<Text>();
    text->text = "+450";
    text->fontSize = 160.0f;

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "rookmarch_ui_canvas_shot.png";
    std::filesystem::remove(file);
    system_->RequestScreenshot(file, 1);
    Engine::Get().Frame(1.0f / 60.0f);
    ASSERT_TRUE(system_->screenshotTaken()) << system_->screenshotError();
    ASSERT_EQ(system_->fatalError(), "");
    Image img;
    std::string err;
    ASSERT_TRUE(LoadImageFile(file, img, err)) << err;
    auto at = [&](int x, int y) { // screen coordinates, origin bottom-left
        const uint8_t* p = img.At(x, img.height - 1 - y);
        return glm::ivec3(p[0], p[1], p[2]);
    };
    // The sprite covers screen (25, 250) .. (125, 350).
    EXPECT_EQ(at(75, 330), glm::ivec3(255, 0, 0)) << "top of the sprite";
    EXPECT_EQ(at(75, 270), glm::ivec3(0, 255, 0)) << "bottom of the sprite";
    EXPECT_EQ(system_->stats().uiQuads, 2u);
    EXPECT_EQ(at(200, 300), glm::ivec3(0, 0, 0)) << "backdrop";

    if (!UiFont::Default().Ok()) {
        GTEST_SKIP() << "no font; the score was skipped";
    }
    EXPECT_EQ(system_->stats().uiGlyphs, 4u);
    // The score box is screen (0, 50) .. (270, 125); its ink stays inside, around the centre.
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const glm::ivec3 c = at(x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) {
                const bool in = x >= 60 && x < 210 && y >= 50 && y < 125;
                (in ? inside : outside) += 1;
            }
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

} // namespace
} // namespace engine
