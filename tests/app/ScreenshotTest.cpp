// Pictures of the screens taken by the real executable at the moments the game marks, checked at
// a few pixels: a panel's colour where it lies, text where a caption is.
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the game headless up to a named moment, loads the picture it took and tests colours at
// places given as fractions of its size. ScreenshotTest::Take prepares the data folder and the
// input script, starts the game and returns a Picture; the tests then read single pixels with At
// or count pixels in a box, and small colour predicates decide what counts as gold or navy. Each
// test runs once per window size, so positions are fractions and count limits are shares of the
// picture's area.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Holds one decoded picture. A failed load is kept as ok() false with its error text, and the
// pixel methods need a loaded picture, so callers check ok() first.
class Picture {
public:
    explicit Picture(const fs::path& file) {
        std::string error;
        ok_ = engine::LoadImageFile(file, image_, error);
        error_ = error;
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // The pixel at fractions of the picture, from its top-left corner.
    Rgb At(float fx, float fy) const {
        // Fraction 1.0 of a 540-pixel width gives 540, one past the last column, and the clamp
        // brings it back to 539.
        const int x = std::clamp(static_cast<int>(fx * image_.width), 0, image_.width - 1);
        const int y = std::clamp(static_cast<int>(fy * image_.height), 0, image_.height - 1);
        const uint8_t* p = image_.At(x, y);
        return {p[0], p[1], p[2]};
    }
    // Pixels of a box (fractions, top-left origin) that are near white: captions are white text.
    int WhitePixels(float x0, float y0, float x1, float y1) const {
        int n = 0;
        // Box edges are cut down to whole pixels and the far edge is left out. Nothing is clamped
        // here, so the fractions must stay between 0 and 1.
        for (int y = static_cast<int>(y0 * image_.height); y < static_cast<int>(y1 * image_.height); ++y)
            for (int x = static_cast<int>(x0 * image_.width); x < static_cast<int>(x1 * image_.width); ++x) {
                const uint8_t* p = image_.At(x, y);
                n += p[0] > 235 && p[1] > 235 && p[2] > 235;
            }
        return n;
    }
    // Pixels of a box (fractions, top-left origin) for which `pick` holds.
    template <class Pick>
    int Count(float x0, float y0, float x1, float y1, Pick pick) const {
        int n = 0;
        for (int y = static_cast<int>(y0 * image_.height); y < static_cast<int>(y1 * image_.height); ++y)
            for (int x = static_cast<int>(x0 * image_.width); x < static_cast<int>(x1 * image_.width); ++x) {
                const uint8_t* p = image_.At(x, y);
                // The predicate's true or false is added as 1 or 0.
                n += pick(Rgb{p[0], p[1], p[2]});
            }
        return n;
    }
    int width() const { return image_.width; }
    int height() const { return image_.height; }

private:
    engine::Image image_;
    bool ok_ = false;
    std::string error_;
};

// Lets a failed check print the colour it found, which tells a shifted layout from a slightly
// different shade.
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// Runs the game to a moment and loads the picture it took.
class ScreenshotTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The name of a parameterized test contains a slash, as in LoadingScreen/Phone, so this is
        // a folder within a folder and create_directories makes both.
        work_ = fs::temp_directory_path() / ("rookmarch_shots_" + std::string(GetParam()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The path holds no process id, so an earlier failed run may have left files here. An old
        // picture or progress record would otherwise be taken for this run's.
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(work_);
    }
    // `record`: a progress record (JSON) already saved in the data directory, as a returning player has.
    // `extra`: more options for the game, such as the scene to start in.
    Picture Take(const std::string& moment, const std::string& script = "", const std::string& record = "",
                 const std::string& extra = "") {
        const fs::path shot = work_ / (moment + ".png");
        // Seed and frame time are fixed so that a moment shows the same scene on each run. 3000
        // frames of 0.02 s limit the session to 60 seconds of game time.
        std::string cmd = std::string(ROOKMARCH_GAME_EXE) + " --headless --fixed-dt 0.02 --seed 1 --max-frames 3000" +
                          " --window " + GetParam() + " --data-dir " + (work_ / "data").string() + " --screenshot " +
                          shot.string() + " --screenshot-on " + moment + " " + extra;
        // Has to come before the record is written, since a file stream does not create folders.
        fs::create_directories(work_ / "data");
        if (!record.empty()) {
            std::string quoted;
            // The record is JSON stored as a string inside other JSON, so its quotes are escaped:
            // {"tut": false} becomes {\"tut\": false}. Only quotes are handled, so a record must
            // hold no backslashes or line breaks.
            for (char c : record) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
            std::ofstream(work_ / "data" / "prefs.json")
                << "{\"version\": 1, \"values\": {\"USER_DATA\": {\"string\": \"" << quoted << "\"}}}";
        }
        if (!script.empty()) {
            // The temporary stream closes at the end of this statement, so the script is on disk
            // before the game starts.
            std::ofstream(work_ / "script.txt") << script;
            cmd += " --input-script " + (work_ / "script.txt").string();
        }
        // The file comes before 2>&1 so that errors follow normal output into out.txt, which
        // ReadOut shows on failure.
        cmd += " > " + (work_ / "out.txt").string() + " 2>&1";
        const int rc = std::system(cmd.c_str());
        // ASSERT cannot be used in a function that returns a value, so a failed run still returns
        // its Picture and each test asserts ok() itself.
        EXPECT_EQ(rc, 0) << cmd << "\n" << ReadOut();
        Picture p(shot);
        EXPECT_TRUE(p.ok()) << p.error();
        return p;
    }
    std::string ReadOut() const {
        std::ifstream in(work_ / "out.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path work_;
};

// These predicates take ranges, not exact colours, so shading and blending do not matter. They are
// not exclusive: (220, 160, 60) is both Gold and Orange, so a check tells apart only the colours
// expected at that spot.
bool Bluish(Rgb c) { return c.b > c.r + 40 && c.b > 150; }
bool Navy(Rgb c) { return c.r < 90 && c.g < 100 && c.b > c.r + 20; }
bool Gold(Rgb c) { return c.r > 200 && c.g > 140 && c.b < 120; }
bool White(Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; }
bool Orange(Rgb c) { return c.r > 180 && c.g > 80 && c.g < 190 && c.b < 90; }
bool Green(Rgb c) { return c.g > c.r + 40 && c.g > c.b + 40; }

TEST_P(ScreenshotTest, LoadingScreen) {
    const Picture p = Take("loading");
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(Bluish(p.At(0.5f, 0.03f))) << "sky " << p.At(0.5f, 0.03f);
    // This point and the next lie at the same height on either side of the middle, so together
    // they show that the bar is part full.
    EXPECT_TRUE(Gold(p.At(0.2f, 0.833f))) << "the filled half of the bar " << p.At(0.2f, 0.833f);
    EXPECT_TRUE(Navy(p.At(0.8f, 0.833f))) << "the empty half of the bar " << p.At(0.8f, 0.833f);
    // The limit grows with the picture: 1296 pixels at 540x960 and 5184 at 1080x1920.
    EXPECT_GT(p.WhitePixels(0.1f, 0.1f, 0.9f, 0.21f), p.width() * p.height() / 400) << "the title";
}

TEST_P(ScreenshotTest, MainMenu) {
    // A player on the third level: the first level shows no upgrade buttons.
    const Picture p = Take("menu", "", R"({"CurrentLevel": 2, "tut": false})");
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(White(p.At(0.05f, 0.708f))) << "the attack card " << p.At(0.05f, 0.708f);
    EXPECT_TRUE(Orange(p.At(0.2f, 0.885f))) << "its video offer " << p.At(0.2f, 0.885f);
    EXPECT_TRUE(Navy(p.At(0.31f, 0.156f))) << "the level caption's pill " << p.At(0.31f, 0.156f);
    EXPECT_GT(p.WhitePixels(0.35f, 0.135f, 0.65f, 0.178f), p.width() * p.height() / 2000) << "LEVEL. 1";
    EXPECT_TRUE(Gold(p.At(0.04f, 0.078f))) << "the coin " << p.At(0.04f, 0.078f);
}

TEST_P(ScreenshotTest, SettingsPopup) {
    // The tap waits for the menu, because the button it names belongs to that screen.
    const Picture p = Take("settings", "wait menu\ntap @Canvas/MainMenu/TopBar/SettingsButton\n");
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(White(p.At(0.16f, 0.43f))) << "the panel " << p.At(0.16f, 0.43f);
    const Rgb dim = p.At(0.05f, 0.5f);
    // Testing the brightest channel keeps the check independent of what colour the scene has at
    // this spot.
    EXPECT_LT(std::max({dim.r, dim.g, dim.b}), 150) << "the game behind is dimmed " << dim;
    EXPECT_TRUE(Green(p.At(0.72f, 0.385f))) << "sound is on " << p.At(0.72f, 0.385f);
    EXPECT_GT(p.WhitePixels(0.3f, 0.24f, 0.7f, 0.29f), p.width() * p.height() / 2000) << "SETTINGS";
}

bool Red(Rgb c) { return c.r > 180 && c.g < 110 && c.b < 110; }
bool Brown(Rgb c) { return c.r > 90 && c.g > 40 && c.g < c.r - 30 && c.b < 80; }

// A quarter of the way down the first track, the finger held from the start.
TEST_P(ScreenshotTest, HudDuringARun) {
    // Starts straight in the gameplay scene, without a script or a saved record, so the run begins
    // with no keys.
    const Picture p = Take("run", "", "", "--scene gameplay --hold-finger");
    ASSERT_TRUE(p.ok());
    EXPECT_GT(p.Count(0.045f, 0.03f, 0.115f, 0.07f, Gold), p.width() * p.height() / 1500) << "the coin";
    EXPECT_GT(p.WhitePixels(0.36f, 0.03f, 0.64f, 0.07f), p.width() * p.height() / 6000) << "LEVEL. 1";
    EXPECT_TRUE(Green(p.At(0.24f, 0.102f))) << "the run's part of the bar " << p.At(0.24f, 0.102f);
    EXPECT_TRUE(Navy(p.At(0.75f, 0.102f))) << "the part still to run " << p.At(0.75f, 0.102f);
    // No tolerance here: a single gold pixel in the key's place fails the test.
    EXPECT_EQ(p.Count(0.69f, 0.025f, 0.965f, 0.075f, Gold), 0) << "no key held, no key shown";
    EXPECT_GT(p.Count(0.2f, 0.4f, 0.8f, 0.8f, Bluish), p.width() * p.height() / 200) << "the blue crowd";
}

// Level 1 won by running straight on: the reward after its count-up.
TEST_P(ScreenshotTest, WinScreen) {
    const Picture p = Take("win", "", "", "--scene gameplay --hold-finger");
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(Gold(p.At(0.2f, 0.13f))) << "the ribbon " << p.At(0.2f, 0.13f);
    EXPECT_TRUE(Navy(p.At(0.12f, 0.7f))) << "the panel " << p.At(0.12f, 0.7f);
    EXPECT_GT(p.Count(0.198f, 0.36f, 0.302f, 0.41f, Gold), p.width() * p.height() / 500) << "the reward's coin";
    // Digits are thin, so their share of the area is set lower than that of the solid coin beside
    // them.
    EXPECT_GT(p.Count(0.45f, 0.36f, 0.7f, 0.41f, Gold), p.width() * p.height() / 2000) << "+450";
    EXPECT_TRUE(Green(p.At(0.75f, 0.67f))) << "the video button " << p.At(0.75f, 0.67f);
    EXPECT_GT(p.WhitePixels(0.35f, 0.745f, 0.65f, 0.785f), p.width() * p.height() / 3000) << "CONTINUE";
}

// The fourth level is lost by running straight on.
TEST_P(ScreenshotTest, LossScreen) {
    const Picture p = Take("lose", "", R"({"CurrentLevel": 3, "tut": false})", "--scene gameplay --hold-finger");
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(Red(p.At(0.2f, 0.13f))) << "the ribbon " << p.At(0.2f, 0.13f);
    EXPECT_GT(p.WhitePixels(0.3f, 0.12f, 0.7f, 0.18f), p.width() * p.height() / 2000) << "DEFEAT";
    EXPECT_GT(p.Count(0.45f, 0.36f, 0.7f, 0.41f, Gold), p.width() * p.height() / 3000) << "+50";
    EXPECT_TRUE(Navy(p.At(0.12f, 0.7f))) << "the panel " << p.At(0.12f, 0.7f);
}

// Three keys held at the end of a won run: Continue leads to the chest (no interstitial with
// --ads none), its boxes revealed.
TEST_P(ScreenshotTest, KeyChest) {
    // The script holds the finger itself instead of using --hold-finger, because it must go on to
    // tap Continue after the win. Only that tap leads to the moment the picture is taken at.
    const Picture p = Take("chest", "frames 2\nhold 0.5 0.5 700\nwait win\ntap @Canvas/EndGameScreen/RewardPopup/Continue\n",
                           R"({"CurrentKeys": 3, "tut": false})", "--scene gameplay --ads none");
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(Gold(p.At(0.2f, 0.158f))) << "the ribbon, under its caption " << p.At(0.2f, 0.158f);
    // Three rows and three columns give nine boxes. At 540x960 each covers about 86 by 77 pixels,
    // and 864 of them, roughly an eighth, must be brown.
    for (const float y : {0.35f, 0.495f, 0.64f})
        for (const float x : {0.24f, 0.5f, 0.76f})
            EXPECT_GT(p.Count(x - 0.08f, y - 0.04f, x + 0.08f, y + 0.04f, Brown), p.width() * p.height() / 600)
                << "a closed chest at " << x << ", " << y;
    EXPECT_GT(p.Count(0.33f, 0.745f, 0.67f, 0.805f, Gold), p.width() * p.height() / 4000) << "three keys to spend";
}

// Both sizes have the same 9:16 shape, so a fraction lands on the same part of the layout in each.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenshotTest, ::testing::Values("540x960", "1080x1920"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Every size other than 540x960 is named FullHd. A third size needs a
                             // name of its own here, since test names must be unique.
                             return std::string(info.param) == "540x960" ? std::string("Phone") : std::string("FullHd");
                         });

}  // namespace
