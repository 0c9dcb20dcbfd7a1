// --preview-level N pictures the whole track of a level from above with its module names: the
// picture is written, wide, with the level's caption and the labels white over the scene, and
// the progress record is left alone. A level the table lacks is refused naming the 1-based range.
#include "GameProcess.h"

#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Work(const char* name) {
    return fs::temp_directory_path() / ("rookmarch_preview_" + std::to_string(::getpid())) / name;
}

// Near-white pixels (the labels) in a box given in fractions from the top-left corner.
int WhitePixels(const engine::Image& image, float x0, float y0, float x1, float y1) {
    int n = 0;
    for (int y = static_cast<int>(y0 * image.height); y < static_cast<int>(y1 * image.height); ++y)
        for (int x = static_cast<int>(x0 * image.width); x < static_cast<int>(x1 * image.width); ++x) {
            const uint8_t* p = image.At(x, y);
            n += p[0] > 235 && p[1] > 235 && p[2] > 235;
        }
    return n;
}

TEST(LevelPreviewTest, WritesTheWholeTrackWithItsCaptionAndModuleLabels) {
    const fs::path work = Work("level1");
    const std::string picture = (work / "level1.png").string();
    const apptest::GameRun run = apptest::RunGame(work, "--preview-level 1 --screenshot " + picture, "", 120);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    engine::Image image;
    std::string error;
    ASSERT_TRUE(engine::LoadImageFile(picture, image, error)) << error;
    EXPECT_EQ(image.width, 2400);
    EXPECT_EQ(image.height, 640);
    // "LEVEL 1 (tables/levels.json row 0, ...)" along the top-left, and the first module's name
    // in the band above the track.
    EXPECT_GT(WhitePixels(image, 0.0f, 0.0f, 0.35f, 0.09f), 400) << "no caption";
    EXPECT_GT(WhitePixels(image, 0.0f, 0.1f, 0.5f, 0.3f), 400) << "no module label above the track";
    EXPECT_FALSE(fs::exists(work / "data" / "prefs.json")) << "a preview saved progress";
    if (!HasFailure()) fs::remove_all(work);
}

TEST(LevelPreviewTest, ALevelTheTableLacksIsRefusedNamingTheRange) {
    const fs::path work = Work("missing");
    const std::string picture = (work / "never.png").string();
    const apptest::GameRun run = apptest::RunGame(work, "--preview-level 1000 --screenshot " + picture, "", 120);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("--preview-level 1000: the level table has levels 1-"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(picture));
    if (!HasFailure()) fs::remove_all(work);
}

}  // namespace
