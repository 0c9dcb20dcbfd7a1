// Pictures of the real screens rendered offscreen, checked where their panels and texts lie.
// Set ROOKMARCH_SHOTS_DIR to keep the PNGs (they are written to a temporary folder otherwise).
#include "ScreensFixture.h"

#include "../../engine/render/RenderTestUtil.h"

#include "engine/render/Image.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/CoinFlight.h"
#include "game/ui/EndGameScreen.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Cards and buttons are drawn from sprites shaded top to bottom: their tint shows within this.
constexpr int kShaded = 32;

// Channels run 0 to 255, as stored in the image; engine::Color holds 0 to 1, so the checks scale
// it by 255 before comparing.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Screen y counts up from the bottom edge: in a 960-high picture y = 0 reads row 959 and y = 959
// reads row 0. A point outside the picture is clamped to the nearest edge pixel, so a widget
// hanging over the border is still read without leaving the buffer.
Rgb PixelAt(const engine::Image& img, engine::Vec2 screen) {
    const int x = std::clamp(static_cast<int>(screen.x), 0, img.width - 1);
    const int y = std::clamp(static_cast<int>(screen.y), 0, img.height - 1);
    const uint8_t* p = img.At(x, img.height - 1 - y);  // rows are stored top first
    return {p[0], p[1], p[2]};
}

}  // namespace

// Runs each test once per screen size given by the parameter. The game is stepped without drawing;
// a frame is rendered only inside Shot, and the checks then compare that picture with the widgets'
// current rectangles.
class ScreenshotTest : public ScreensTest, public ::testing::WithParamInterface<engine::Vec2> {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        const engine::Vec2 size = GetParam();
        std::string why;
        auto gl = engine::test::OffscreenGL(static_cast<int>(size.x), static_cast<int>(size.y), why);
        // A skip here leaves out the test body, but TearDown still runs, with render_ empty.
        if (!gl) GTEST_SKIP() << "no GL context: " << why;
        // Set before the test body loads the scene, so the canvas is laid out at the same size as
        // the GL surface. Otherwise the rectangles would not match the pixels.
        engine::Screen::Set(static_cast<int>(size.x), static_cast<int>(size.y), engine::Screen::dpi());
        engine::RenderAssets::Instance().SetRoot(support::AssetsDir());
        // Drawn only for the pictures: software GL at phone sizes is slow for every frame.
        render_ = std::make_unique<engine::RenderSystem>(std::move(gl));
        const char* keep = std::getenv("ROOKMARCH_SHOTS_DIR");
        dir_ = keep ? fs::path(keep) : fs::temp_directory_path() / "rookmarch_screens";
        fs::create_directories(dir_);
    }
    // The renderer goes after the game and engine have been torn down. Resetting it after a
    // skipped SetUp does nothing.
    void TearDown() override {
        ScreensTest::TearDown();
        render_.reset();
    }

    // The next frame as the player sees it, kept as <name>_<width>.png.
    engine::Image Shot(const std::string& name) {
        // The width in the name keeps the two phone sizes from overwriting each other's picture.
        const fs::path file = dir_ / (name + "_" + std::to_string(engine::Screen::width()) + ".png");
        // A picture left by an earlier run must not pass for this one if the render fails.
        fs::remove(file);
        render_->RequestScreenshot(file, render_->frameCount() + 1);
        // The engine gets a bare pointer for a single step and render_ keeps ownership, so it must
        // be removed again before the fixture lets go of it. That step also moves the game on by
        // one frame.
        engine::Engine::Get().AddSystem(render_.get());
        Step();
        engine::Engine::Get().RemoveSystem(render_.get());
        engine::Image img;
        // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(render_->screenshotTaken()) << render_->screenshotError();
        EXPECT_EQ(render_->fatalError(), "");
        std::string err;
        EXPECT_TRUE(engine::LoadImageFile(file, img, err)) << err;
        return img;
    }

    engine::Rect RectOf(const std::string& path) {
        engine::GameObject* go = Find(path);
        // A missing path gives an empty rectangle, over which the pixel loops count nothing; Find
        // has already recorded the failure.
        return go ? go->GetComponent<engine::RectTransform>()->ScreenRect() : engine::Rect{};
    }
    // The image's own colour, drawn as it is (opaque sprites show it at their middle).
    void ExpectColourAt(const engine::Image& img, const std::string& path, engine::Vec2 inset = {0.5f, 0.5f},
                        int tolerance = 12) {
        SCOPED_TRACE(path);
        engine::GameObject* go = Find(path);
        ASSERT_NE(go, nullptr);
        const engine::Color c = go->GetComponent<engine::UiImage>()->color;
        const engine::Rect r = RectOf(path);
        // The inset is a fraction of the box from its lower left corner: {0.5, 0.08} is halfway
        // across and 8% up from the bottom.
        const Rgb got = PixelAt(img, {r.x + r.width * inset.x, r.y + r.height * inset.y});
        EXPECT_NEAR(got.r, c.r * 255.0f, tolerance);
        EXPECT_NEAR(got.g, c.g * 255.0f, tolerance);
        EXPECT_NEAR(got.b, c.b * 255.0f, tolerance);
    }
    // Some pixels inside the text's box are the text's colour: the glyphs are drawn.
    void ExpectTextDrawn(const engine::Image& img, const std::string& path) {
        SCOPED_TRACE(path);
        engine::GameObject* go = Find(path);
        ASSERT_NE(go, nullptr);
        const engine::Color c = go->GetComponent<engine::Text>()->color;
        const engine::Rect r = RectOf(path);
        int hits = 0;
        for (float y = r.y; y < r.yMax(); y += 1.0f)
            for (float x = r.x; x < r.xMax(); x += 1.0f) {
                const Rgb p = PixelAt(img, {x, y});
                hits += std::abs(p.r - c.r * 255.0f) < 24 && std::abs(p.g - c.g * 255.0f) < 24 && std::abs(p.b - c.b * 255.0f) < 24;
            }
        // The threshold grows with the box: one 40 pixels high needs at least 41 matching pixels,
        // so a few stray ones do not pass for text.
        EXPECT_GT(hits, static_cast<int>(r.height)) << "glyph pixels in " << r.width << "x" << r.height;
    }

    // Pixels of the widget's box within a tolerance of a colour.
    int CountNear(const engine::Image& img, const std::string& path, Rgb want, int tolerance = 40) {
        const engine::Rect r = RectOf(path);
        int hits = 0;
        for (float y = r.y; y < r.yMax(); y += 1.0f)
            for (float x = r.x; x < r.xMax(); x += 1.0f) {
                const Rgb p = PixelAt(img, {x, y});
                // The bounds are strict. With the default 40, the gold {255, 216, 74} accepts red
                // from 216, green from 177 and blue from 35 to 113.
                hits += std::abs(p.r - want.r) < tolerance && std::abs(p.g - want.g) < tolerance &&
                        std::abs(p.b - want.b) < tolerance;
            }
        return hits;
    }

    std::unique_ptr<engine::RenderSystem> render_;
    fs::path dir_;
};

TEST_P(ScreenshotTest, HudDuringARun) {
    user().Gold = 1250;
    user().CurrentKeys = 2;
    LoadGameplay();
    HoldPlayArea();
    Wait(2.0f);
    const engine::Image img = Shot("hud");
    // Two seconds into the run only the start of the bar is filled, so the sample sits 2% in from
    // the left.
    ExpectColourAt(img, "TopbarIngame/Process/Fill", {0.02f, 0.5f});
    ExpectTextDrawn(img, "TopbarIngame/Level/LevelText");
    ExpectTextDrawn(img, "TopbarIngame/Gold/GoldText");
    // Two keys held: the first two slots show the golden key, the third is empty.
    const Rgb gold{255, 216, 74};
    const int keyPixels = CountNear(img, "TopbarIngame/Keys/Slot1/Key", gold);
    EXPECT_GT(keyPixels, static_cast<int>(RectOf("TopbarIngame/Keys/Slot1").width));
    EXPECT_GT(CountNear(img, "TopbarIngame/Keys/Slot0/Key", gold), keyPixels / 2);
    // Counted over the whole slot rather than its hidden key, so gold anywhere in it fails.
    EXPECT_EQ(CountNear(img, "TopbarIngame/Keys/Slot2", gold), 0);
    EXPECT_GT(CountNear(img, "TopbarIngame/Gold/Icon", gold), static_cast<int>(RectOf("TopbarIngame/Gold/Icon").width));
}

TEST_P(ScreenshotTest, WinScreen) {
    user().GoldIncrease = 2;
    LoadGameplay();
    HoldPlayArea();
    Wait(1.5f);
    WinRun();
    Lift();
    // The coin test below puts the start of the reward count about 4 s after the win, so this
    // picture falls some 0.8 s into it.
    Wait(4.8f);
    const engine::Image img = Shot("win");
    ExpectColourAt(img, "EndGameScreen/RewardPopup/Panel", {0.5f, 0.08f}, kShaded);
    ExpectColourAt(img, "EndGameScreen/RewardPopup/Video", {0.9f, 0.5f}, kShaded);
    ExpectTextDrawn(img, "EndGameScreen/RewardPopup/Reward/RewardTxt");
    ExpectTextDrawn(img, "EndGameScreen/RewardPopup/Victory/Caption");
    ExpectTextDrawn(img, "EndGameScreen/RewardPopup/Continue/Caption");
}

TEST_P(ScreenshotTest, CoinsFlyingIntoTheRewardAreDrawn) {
    user().GoldIncrease = 2;
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    Wait(4.2f);  // a fifth of a second into the count
    rookmarch::ui::CoinFlight* coins = ui->endGameScreen->coinFlight.Get();
    // Checked before the picture, so that a mistimed wait is told apart from coins that fly but
    // are not drawn.
    ASSERT_GE(coins->inFlight(), 2);
    const engine::Image img = Shot("coins");
    // A coin in the air shows the coin's gold.
    int drawn = 0;
    for (const engine::Ref<engine::RectTransform>& coin : coins->coins) {
        if (!coin->gameObject()->activeInHierarchy()) continue;
        // No step runs between the shot and this read, so the rectangle is where the coin was
        // drawn.
        const engine::Rect r = coin->ScreenRect();
        int gold = 0;
        for (float y = r.y; y < r.yMax(); y += 1.0f)
            for (float x = r.x; x < r.xMax(); x += 1.0f) {
                const Rgb p = PixelAt(img, {x, y});
                gold += p.r > 200 && p.g > 130 && p.b < 110;
            }
        // Adds one for a coin with more gold pixels than its width: a coin 40 pixels wide needs at
        // least 41.
        drawn += gold > static_cast<int>(r.width);
    }
    EXPECT_GE(drawn, 2);
}

TEST_P(ScreenshotTest, LossScreen) {
    LoadGameplay();
    HoldPlayArea();
    LoseRun();
    Lift();
    // LoseRun returns as soon as the run has ended; this wait gives the popup time to come up.
    Wait(1.8f);
    const engine::Image img = Shot("lose");
    ExpectColourAt(img, "EndGameScreen/RewardPopup/Panel", {0.5f, 0.08f}, kShaded);
    ExpectColourAt(img, "EndGameScreen/RewardPopup/Lose/Ribbon", {0.2f, 0.5f}, kShaded);
    ExpectTextDrawn(img, "EndGameScreen/RewardPopup/Lose/Caption");
    ExpectTextDrawn(img, "EndGameScreen/RewardPopup/Reward/RewardTxt");
}

TEST_P(ScreenshotTest, KeyChest) {
    // Three keys fill all the slots, and Continue then leads to the chest screen instead of
    // straight on.
    user().CurrentKeys = 3;
    LoadGameplay();
    HoldPlayArea();
    WinRun();
    Lift();
    Wait(3.0f);
    Tap("EndGameScreen/RewardPopup/Continue");
    Wait(1.6f);
    Tap("RewardScreen/Popup/Boxes/Box4");
    Wait(0.5f);
    const engine::Image img = Shot("chest");
    ExpectColourAt(img, "RewardScreen/Popup/Panel", {0.5f, 0.03f}, kShaded);
    EXPECT_GT(CountNear(img, "RewardScreen/Popup/Key/Key0", {255, 216, 74}), static_cast<int>(RectOf("RewardScreen/Popup/Key/Key0").width))
        << "a golden key";
    ExpectTextDrawn(img, "RewardScreen/Popup/Title/Caption");
    ExpectTextDrawn(img, "RewardScreen/Popup/Boxes/Box4/Reward/RewardText");
}

// The width becomes the test's suffix, as in WinScreen/1080. Suffixes must be unique, so a further
// size needs a width of its own or another naming rule.
INSTANTIATE_TEST_SUITE_P(Phones, ScreenshotTest, ::testing::Values(engine::Vec2{540, 960}, engine::Vec2{1080, 1920}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.x)); });
