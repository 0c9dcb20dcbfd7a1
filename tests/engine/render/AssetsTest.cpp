/*
 * Checks textures, materials and the shared asset loader by what can be seen from outside: single
 * texels, ids, batch keys and the wording of errors. The texture tests build an image from a JSON
 * description and read it back with Sample at coordinates picked to fall on either side of a
 * pattern's edges. The material tests change one property at a time and compare the material with
 * a copy or with a second one. The loader test works on a process-wide instance and switches its
 * root between the real assets and the fixtures, so it has to put the root back when it ends.
 */
#include "RenderTestUtil.h"

#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace engine {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(ROOKMARCH_FIXTURES_DIR) / "render";

TEST(Textures, ProceduralKindsDrawWhatTheySay) {
    // Two cells over 8 texels make each cell 4 wide. x = 5 is in cell 1 and gives the second
    // colour; (5, 5) is in cell (1, 1), whose even sum gives the first colour again.
    auto checker = MakeProceduralTexture(
        {{"type", "checker"}, {"size", {8, 8}}, {"cells", 2}, {"colors", {{1, 0, 0, 1}, {0, 0, 1, 1}}}}, "c");
    EXPECT_EQ(checker->Sample(0, 0), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(checker->Sample(5, 0), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(checker->Sample(5, 5), glm::vec4(1, 0, 0, 1));
    // A pair in "cells" counts across and down separately: four cells across are 2 texels wide,
    // one down is the full 8 high. So x = 2 is in cell 1 at row 0 and at row 7 alike, and x = 4 is
    // in cell 2, back to the first colour.
    auto oblong = MakeProceduralTexture(
        {{"type", "checker"}, {"size", {8, 8}}, {"cells", {4, 1}}, {"colors", {{1, 0, 0, 1}, {0, 0, 1, 1}}}}, "c");
    EXPECT_EQ(oblong->Sample(2, 0), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(oblong->Sample(2, 7), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(oblong->Sample(4, 7), glm::vec4(1, 0, 0, 1));

    // With no "direction" given the gradient runs along y. Row 4, the last of five, must hit "to"
    // exactly, so the blend is spread over height - 1 = 4 steps. The three-component colours come
    // back with alpha 1.
    auto grad = MakeProceduralTexture({{"type", "gradient"}, {"size", {2, 5}}, {"from", {0, 0, 0}}, {"to", {1, 1, 1}}}, "g");
    EXPECT_EQ(grad->Sample(0, 0), glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(grad->Sample(0, 4), glm::vec4(1, 1, 1, 1));

    nlohmann::json noise = {{"type", "noise"}, {"size", {32, 32}}, {"seed", 7}};
    auto n1 = MakeProceduralTexture(noise, "n");
    auto n2 = MakeProceduralTexture(noise, "n");
    EXPECT_EQ(n1->Pixels().pixels, n2->Pixels().pixels); // deterministic
    EXPECT_NE(n1->Sample(3, 3), n1->Sample(20, 11));   // and not flat

    EXPECT_EQ(MakeProceduralTexture({{"type", "solid"}, {"color", {0, 1, 0}}}, "s")->Sample(1, 1), glm::vec4(0, 1, 0, 1));

    // Stripes run diagonally: one step along x and one back along y lands on the same stripe.
    auto stripes = MakeProceduralTexture(
        {{"type", "stripes"}, {"size", {8, 8}}, {"stripes", 1}, {"colors", {{1, 1, 0, 1}, {0, 0, 0, 1}}}}, "st");
    // One stripe pair spans the 8 texels, and x + y picks the half: sum 0 is in the first colour,
    // sum 4 in the second, whether reached as (4, 0) or (2, 2).
    EXPECT_EQ(stripes->Sample(0, 0), glm::vec4(1, 1, 0, 1));
    EXPECT_EQ(stripes->Sample(4, 0), glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(stripes->Sample(2, 2), glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(stripes->Sample(3, 0), stripes->Sample(0, 3));

    // Bricks: mortar on the course lines, every other course shifted by half a block.
    auto bricks = MakeProceduralTexture({{"type", "bricks"}, {"size", {32, 32}}, {"rows", 2}, {"columns", 2},
                                         {"joint", 2}, {"mortar", {0, 0, 0, 1}}, {"colors", {{1, 0, 0, 1}, {0, 1, 0, 1}}}},
                                        "b");
    // Two rows and two columns in 32 texels give blocks of 16 by 16. The first course has a joint
    // at x = 16; the second, rows 16 to 31, is shifted by 8, so its joints move to x = 8 and 24
    // and x = 16 falls inside a block.
    EXPECT_EQ(bricks->Sample(8, 0), glm::vec4(0, 0, 0, 1));   // a course line
    EXPECT_EQ(bricks->Sample(16, 8), glm::vec4(0, 0, 0, 1));  // a joint of the first course
    EXPECT_NE(bricks->Sample(16, 24), glm::vec4(0, 0, 0, 1)); // the next course has a block there
    EXPECT_EQ(bricks->Sample(8, 24), glm::vec4(0, 0, 0, 1));  // and its joint a quarter along
}

// A caption is its background with the letters in the middle, inside their outline.
TEST(Textures, CaptionDrawsTheWordInTheMiddleOfItsBanner) {
    const nlohmann::json d = {{"type", "caption"}, {"text", "GO"}, {"size", {128, 32}}, {"color", {1, 1, 1, 1}},
                              {"background", {0, 0, 1, 1}}, {"outline", {0, 0, 0, 1}}, {"outline_width", 2}};
    auto caption = MakeProceduralTexture(d, "cap");
    EXPECT_EQ(caption->Sample(0, 0), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(caption->Sample(127, 31), glm::vec4(0, 0, 1, 1));
    // Red alone tells the letters apart, since background and outline both have none. The outline
    // needs the blue test as well, because the background is pure blue. Blended edge texels may
    // fit neither count, hence the loose minimums below.
    int ink = 0, rim = 0, inkOutsideTheMiddle = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x) {
            const glm::vec4 c = caption->Sample(x, y);
            if (c.r > 0.9f) {
                ++ink;
                inkOutsideTheMiddle += x < 24 || x > 104;
            }
            rim += c.r < 0.1f && c.b < 0.1f;
        }
    EXPECT_GT(ink, 60) << "no letters";
    EXPECT_GT(rim, 30) << "no outline";
    EXPECT_EQ(inkOutsideTheMiddle, 0);
    // Only the text is removed from an otherwise working description, so the throw can come from
    // nothing else.
    nlohmann::json textless = d;
    textless.erase("text");
    EXPECT_THROW(MakeProceduralTexture(textless, "cap"), std::runtime_error);
}

// Each case has one bad entry, and the message must contain its field name, or the rejected value
// itself for an unknown type. ADD_FAILURE doesn't stop the loop, so the remaining cases still run
// after one is wrongly accepted.
TEST(Textures, BadDescriptionsNameTheField) {
    struct Case {
        nlohmann::json d;
        const char* mention;
    };
    const Case cases[] = {
        {{{"type", "plaid"}}, "plaid"},
        {{{"type", "checker"}, {"size", {0, 8}}}, "size"},
        {{{"type", "checker"}, {"colors", {{1, 0, 0}}}}, "colors"},
        {{{"type", "gradient"}, {"direction", "sideways"}}, "direction"},
        {{{"type", "solid"}, {"color", "red"}}, "color"},
    };
    for (const Case& c : cases) {
        try {
            MakeProceduralTexture(c.d, "t");
            ADD_FAILURE() << "accepted " << c.d.dump();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        }
    }
}

TEST(Textures, UnreadableFilesFallBackToMagentaAndNameTheFile) {
    for (const char* file : {"missing.png", "corrupt.png", "missing.json"}) {
        // Declared inside the loop so that a name left from the previous file can't satisfy the
        // check.
        std::string warning;
        auto tex = LoadTextureFile(kFixtures / file, warning);
        ASSERT_NE(tex, nullptr);
        EXPECT_TRUE(tex->IsFallback()) << file;
        EXPECT_EQ(tex->Sample(0, 0), glm::vec4(1, 0, 1, 1)) << file;
        EXPECT_NE(warning.find(file), std::string::npos) << warning;
    }
}

TEST(Textures, PngRoundTrip) {
    // Four cells each way make the check sensitive to orientation: flipping the image turns row 0
    // into row 3, which swaps the colours as long as the two defaults differ.
    auto src = MakeProceduralTexture({{"type", "checker"}, {"size", {16, 8}}, {"cells", 4}}, "c");
    std::filesystem::path file = std::filesystem::temp_directory_path() / "rookmarch_render_roundtrip.png";
    std::string err;
    ASSERT_TRUE(WritePng(file, src->Pixels(), err)) << err;
    std::string warning;
    auto back = LoadTextureFile(file, warning);
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_EQ(back->Pixels().pixels, src->Pixels().pixels);
    std::filesystem::remove(file);
}

TEST(Materials, CopiesAreNewMaterialsWithTheSameValues) {
    Material shared("body", nullptr);
    shared.SetColor(Color(1, 0, 0, 1));
    Material instance(shared);
    EXPECT_NE(instance.Id(), shared.Id());
    EXPECT_EQ(instance.Name(), "body");
    instance.SetColor("_BaseColor", Color(0, 0, 1, 1));
    EXPECT_EQ(shared.color(), Color(1, 0, 0, 1));
    EXPECT_EQ(instance.GetColor(Shader::PropertyToID("_BaseColor")), Color(0, 0, 1, 1));
    EXPECT_EQ(Shader::PropertyToID("_BaseColor"), ShaderProperties::BaseColor());
    EXPECT_EQ(Material("x", nullptr).GetColor("_Tint"), Color::White()); // unset reads white
}

// The batcher reads "_BaseColor" from beside the batch key: it follows every way the property
// can change, and copies carry it.
TEST(Materials, TheDrawnBaseColourFollowsEveryChangeOfTheProperty) {
    Material m("m", nullptr);
    EXPECT_EQ(m.BaseColor(), glm::vec4(1.0f)) << "unset: white";
    m.SetColor(Color(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(m.BaseColor(), glm::vec4(0.2f, 0.4f, 0.6f, 0.8f));
    m.SetColor("_Tint", Color(0, 0, 0, 1));
    EXPECT_EQ(m.BaseColor(), glm::vec4(0.2f, 0.4f, 0.6f, 0.8f)) << "another colour leaves it";
    const Material copy(m);
    EXPECT_EQ(copy.BaseColor(), glm::vec4(0.2f, 0.4f, 0.6f, 0.8f));
    m.SetFloat(ShaderProperties::BaseColor(), 0.5f);
    EXPECT_EQ(m.BaseColor(), glm::vec4(1.0f)) << "no longer a colour: reads white, as GetColor does";
    // Back to a colour other than white first; otherwise the check after SetTexture would pass
    // even if that call changed nothing.
    m.SetColor(Color(0, 1, 0, 1));
    m.SetTexture(ShaderProperties::BaseColor(), Texture::Solid("t", {1, 1, 1, 1}));
    EXPECT_EQ(m.BaseColor(), glm::vec4(1.0f));
    EXPECT_EQ(copy.BaseColor(), glm::vec4(0.2f, 0.4f, 0.6f, 0.8f)) << "the copy keeps its own";
}

// Colour travels per instance; anything else that differs needs its own draw.
TEST(Materials, BatchKeyIgnoresBaseColourOnly) {
    auto shader = std::make_shared<Shader>("s", "", "");
    auto texA = Texture::Solid("a", {1, 1, 1, 1});
    auto texB = Texture::Solid("b", {1, 1, 1, 1});
    Material a("a", shader);
    a.SetMainTexture(texA);
    a.SetFloat("_Gloss", 0.5f);
    Material b("b", shader);
    b.SetFloat("_Gloss", 0.5f); // same values set in another order
    b.SetMainTexture(texA);
    b.SetColor(Color(0.2f, 0.3f, 0.4f, 1));
    EXPECT_EQ(a.BatchKey(), b.BatchKey());
    // Both textures hold the same white, so the key must tell textures apart by something other
    // than their pixels.
    b.SetMainTexture(texB);
    EXPECT_NE(a.BatchKey(), b.BatchKey());
    // The first texture goes back so that the blend mode is the only difference left to change the
    // key.
    b.SetMainTexture(texA);
    b.SetBlend(BlendMode::Alpha);
    EXPECT_NE(a.BatchKey(), b.BatchKey());
}

TEST(RenderAssetsFiles, SharedMaterialsLoadOnceAndBadFilesNameFileAndField) {
    RenderAssets& assets = RenderAssets::Instance();
    assets.SetRoot(test::AssetsDir());
    MaterialPtr m1 = assets.GetMaterial("materials/ground.json");
    MaterialPtr m2 = assets.GetMaterial("materials/ground.json");
    // Compares pointers, not values: the second request must return the very same material.
    EXPECT_EQ(m1, m2);
    EXPECT_EQ(m1->GetShader()->Name(), "lit");
    EXPECT_NE(m1->mainTexture(), nullptr);

    assets.SetRoot(ROOKMARCH_FIXTURES_DIR);
    try {
        assets.GetMaterial("render/bad_field.json");
        ADD_FAILURE();
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("bad_field.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("properties._BaseColor"), std::string::npos) << e.what();
    }
    try {
        assets.GetMaterial("render/bad_json.json");
        ADD_FAILURE();
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("bad_json.json:3:"), std::string::npos) << e.what();
    }
    EXPECT_THROW(assets.GetMesh("builtin:teapot"), DataError);
    // The instance outlives this test, so a root left on the fixtures would carry over to whatever
    // uses it next in the same process.
    assets.SetRoot(test::AssetsDir());
}

} // namespace
} // namespace engine
