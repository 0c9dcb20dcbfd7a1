/*
 * Follows sprites from their files to the draw list. AssetDatabase loads a sprite by a name
 * relative to its root, either shapes drawn into a texture or part or all of a texture, and bad
 * data ends in a DataError. The later tests put a sprite on a UiImage, Step, and compare the quads
 * of sliced, filled and aspect-preserving images. Screen rects are in pixels, half the canvas
 * units, while uv values are fractions of the sprite's texture. The expected numbers depend on the
 * fixture files, so the two must change together.
 */
#include "CanvasTestFixture.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSystem.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;

namespace {

// Canvas fixture whose asset root is tests/fixtures/ui.
class SpriteTest : public CanvasFixture {
protected:
    // The root is set after the base set-up, so nothing done there can replace it.
    void SetUp() override {
        CanvasFixture::SetUp();
        AssetDatabase::Get().SetRoot(support::FixturesDir("ui"));
    }
    // Pixel at (x, y) counted from the bottom-left, as the sprite file places shapes.
    static glm::vec4 At(const Sprite& s, int x, int y) { return s.texture->Sample(x, s.texture->Height() - 1 - y); }
};

TEST_F(SpriteTest, ShapesAreDrawnWhereTheFileSaysWithSoftEdgesAndHoles) {
    auto s = AssetDatabase::Get().Load<Sprite>("sprites/badge.json");
    ASSERT_TRUE(s && s->texture);
    EXPECT_EQ(s->texture->Width(), 64);
    ExpectRect(s->rect, 0, 0, 64, 64);
    // At turns the file's upward y into a texture row counted from the top: y 50 of 64 reads row
    // 63 - 50 = 13.
    EXPECT_EQ(At(*s, 32, 50), glm::vec4(1, 0, 0, 1)) << "inside the disc";
    EXPECT_EQ(At(*s, 32, 60), glm::vec4(0, 0, 0, 1)) << "the outline lies inside the edge";
    // Alpha 0 shows that erasing removes what the disc had covered instead of painting over it.
    EXPECT_EQ(At(*s, 32, 32).a, 0.0f) << "the erased hole";
    EXPECT_EQ(At(*s, 2, 2), glm::vec4(0, 1, 0, 1)) << "the polygon at the bottom-left corner";
    EXPECT_EQ(At(*s, 57, 4), glm::vec4(0, 0, 1, 1)) << "the line";
    EXPECT_EQ(At(*s, 57, 12).a, 0.0f);
    // Gradient: white at its top row, dark at its bottom row.
    EXPECT_GT(At(*s, 6, 63).r, 0.9f);
    // Row 63 is the topmost because y counts upward; a gradient drawn upside down would fail here.
    EXPECT_LT(At(*s, 6, 52).r, 0.1f);
    // The disc's rim is anti-aliased: some pixel on the edge is partly covered.
    bool soft = false;
    // Walks along row 50 until an alpha lies clearly between empty and solid. A hard-edged disc
    // would give just 0 or 1.
    for (int x = 0; x < 64 && !soft; ++x) {
        const float a = At(*s, x, 50).a;
        soft = a > 0.05f && a < 0.95f;
    }
    EXPECT_TRUE(soft);
}

TEST_F(SpriteTest, SubRectOfATextureAndWholeTextures) {
    auto cell = AssetDatabase::Get().Load<Sprite>("sprites/atlas_cell.json");
    ExpectRect(cell->rect, 16, 0, 16, 16);
    // uv holds left, bottom, right and top as fractions. On a 32-pixel texture the cell runs from
    // 16 / 32 = 0.5 to 32 / 32 = 1 across, and from 0 to 16 / 32 = 0.5 upward.
    const Vec4 uv = cell->uv();
    EXPECT_FLOAT_EQ(uv.x, 0.5f);
    EXPECT_FLOAT_EQ(uv.y, 0.0f);
    EXPECT_FLOAT_EQ(uv.z, 1.0f);
    EXPECT_FLOAT_EQ(uv.w, 0.5f);
    // A texture path is a sprite of the whole texture.
    auto whole = AssetDatabase::Get().Load<Sprite>("textures/checker.json");
    ExpectRect(whole->rect, 0, 0, 32, 32);
    EXPECT_EQ(whole->texture->Width(), 32);
}

TEST_F(SpriteTest, BadSpritesNameTheFileAndTheField) {
    // The bad files go into a temporary directory, which becomes the asset root and is removed at
    // the end.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rookmarch_sprite_test";
    std::filesystem::create_directories(dir / "sprites");
    AssetDatabase::Get().SetRoot(dir.string());
    // text is the sprite file and place the field the error must name, such as shapes[0].radius
    // for a circle without one. Values are also checked against each other: borders of 5 + 5 = 10
    // do not fit a size of 8, and a rect that starts at 4 with width 8 ends at 12. An unknown key
    // such as colour is an error as well.
    struct Case {
        const char* text;
        const char* place;
    } cases[] = {
        {R"({"size": [8, 8], "shapes": [{"shape": "hexagon"}]})", "shapes[0].shape"},
        {R"({"size": [8, 8], "shapes": [{"shape": "circle", "center": [4, 4]}]})", "shapes[0].radius"},
        {R"({"size": [8, 8], "shapes": [{"shape": "roundRect", "rect": [0, 0, 8, 8], "color": "#zz"}]})", "shapes[0].color"},
        {R"({"size": [8, 8], "shapes": [{"shape": "polygon", "points": [[0, 0], [1, 1]]}]})", "shapes[0].points"},
        {R"({"size": [8, 8], "shapes": [], "border": [5, 0, 5, 0]})", "border"},
        {R"({"size": [0, 8], "shapes": []})", "size"},
        {R"({"shapes": []})", "size"},
        {R"({"size": [8, 8], "shapes": [], "rect": [4, 4, 8, 8]})", "rect"},
        {R"({"size": [8, 8], "shapes": [], "colour": 1})", "colour"},
        {R"({"rect": [0, 0, 1, 1]})", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        const std::string name = "sprites/bad" + std::to_string(i) + ".json";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // Load reads it.
        std::ofstream(dir / name) << cases[i].text;
        try {
            AssetDatabase::Get().Load<Sprite>(name);
            // Does not leave the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            // The error carries the name as passed to Load, not the full path.
            EXPECT_EQ(e.file(), name);
            EXPECT_EQ(e.place(), cases[i].place) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

TEST_F(SpriteTest, SlicedImagesKeepTheirCornersAndShrinkThemInSmallRects) {
    auto panel = AssetDatabase::Get().Load<Sprite>("sprites/panel.json");
    UiImage* img = ImageBox("panel", nullptr, {100, 100, 400, 200});  // 200 x 100 screen pixels
    img->sprite = panel;
    img->type = ImageType::Sliced;
    Step();
    const UiDrawList& l = UiDrawList::Current();
    // Three columns by three rows, row by row from the bottom: 0 is the bottom-left corner, 4 the
    // middle and 8 the top-right corner.
    ASSERT_EQ(l.quads.size(), 9u);
    // Borders of 12 texture pixels are 12 canvas units, 6 screen pixels on this half-size screen.
    ExpectRect(l.quads[0].screenRect, 50, 50, 6, 6);
    // The middle takes what the borders leave: 200 - 12 = 188 by 100 - 12 = 88. The last corner
    // then starts at 50 + 200 - 6 = 244 across and 50 + 100 - 6 = 144 up.
    ExpectRect(l.quads[4].screenRect, 56, 56, 188, 88);
    ExpectRect(l.quads[8].screenRect, 244, 144, 6, 6);
    EXPECT_FLOAT_EQ(l.quads[0].uv.z, 12.0f / 32.0f);
    // The right border starts 12 pixels before the end of the 32-pixel texture: 32 - 12 = 20.
    EXPECT_FLOAT_EQ(l.quads[8].uv.x, 20.0f / 32.0f);

    img->fillCenter = false;
    Step();
    EXPECT_EQ(l.quads.size(), 8u) << "a frame without its middle";

    // A rect narrower than both borders halves them instead of crossing them.
    img->fillCenter = true;
    // The borders need 12 + 12 = 24 units but only 12 are there, so each shrinks to 6 units, or 3
    // pixels. The middle column has no width left and is dropped, which leaves 2 x 3 = 6 quads.
    img->rectTransform()->sizeDelta = {12, 200};
    Step();
    ASSERT_EQ(l.quads.size(), 6u) << "no middle column is left";
    EXPECT_NEAR(l.quads[0].screenRect.width, 3.0f, 1e-4f);
}

TEST_F(SpriteTest, ABorderedFilledBarIsDrawnSlicedAndCutAtTheFill) {
    UiImage* bar = ImageBox("bar", nullptr, {0, 0, 800, 100});  // 400 x 50 screen pixels
    bar->sprite = AssetDatabase::Get().Load<Sprite>("sprites/panel.json");
    bar->type = ImageType::Filled;
    bar->fillAmount = 0.25f;
    Step();
    const UiDrawList& l = UiDrawList::Current();
    ASSERT_EQ(l.quads.size(), 9u);
    for (const UiQuad& q : l.quads) {
        ASSERT_TRUE(q.clipped);
        // The fill is 0.25 * 400 = 100 pixels. The nine pieces are laid out for the full bar and
        // share this clip, so the right-hand ones stay in the list although nothing of them shows.
        ExpectRect(q.clip, 0, 0, 100, 50);
        EXPECT_EQ(q.fillMethod, 0) << "the cut is the clip, not a stretched fill";
    }
    ExpectRect(l.quads[0].screenRect, 0, 0, 6, 6);  // the rounded end keeps its size
    // An empty fill yields no quads at all, not nine with an empty clip.
    bar->fillAmount = 0.0f;
    Step();
    EXPECT_TRUE(l.quads.empty());
}

TEST_F(SpriteTest, PreserveAspectCentresTheSprite) {
    auto cell = AssetDatabase::Get().Load<Sprite>("sprites/atlas_cell.json");
    UiImage* img = ImageBox("icon", nullptr, {0, 0, 400, 200});
    img->sprite = cell;
    img->preserveAspect = true;
    Step();
    const UiDrawList& l = UiDrawList::Current();
    ASSERT_EQ(l.quads.size(), 1u);
    // The rect is 200 x 100 pixels and the cell is square, so the image becomes 100 x 100 with
    // (200 - 100) / 2 = 50 free on each side.
    ExpectRect(l.quads[0].screenRect, 50, 0, 100, 100);
    EXPECT_FLOAT_EQ(l.quads[0].uv.x, 0.5f) << "sub-rect uv reaches the draw list";
}

}  // namespace
