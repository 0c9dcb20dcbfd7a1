/*
 * Tests the font code that bakes glyphs into one texture per size bucket: metrics, bucket sharing,
 * fallback glyphs, line measuring, UTF-8 decoding, the choice of font path and the handling of bad
 * files. Most glyph tests share one font object, so a bucket baked by one test is still there for
 * the next. Tests that need the installed font skip without it, while the decoding and path tests
 * run anywhere. Several checks use a glyph's position in the atlas as its identity.
 */
#include "engine/core/Log.h"
#include "engine/render/UiFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// The font shipped with fonts-dejavu-core; the tests skip where it is not installed.
UiFont* DejaVu() {
    // Loaded on the first call and kept for the whole run. The path is fixed, so ROOKMARCH_FONT
    // does not affect the metric tests.
    static UiFont font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return font.Ok() ? &font : nullptr;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would not end the test.
#define REQUIRE_FONT(var)                                              \
    UiFont* var = DejaVu();                                            \
    if (var == nullptr) {                                              \
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";             \
    }

TEST(UiFont, GlyphMetricsAreSaneForEveryBucket) {
    REQUIRE_FONT(font);
    for (float size : {8.0f, 16.0f, 40.0f, 96.0f}) {
        SCOPED_TRACE(size);
        const UiFontBucket* b = font->Bucket(size);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->texture, nullptr);
        EXPECT_EQ(b->pixelSize, UiFont::BucketSize(size));
        // The descent is negative, so the subtraction adds the parts above and below the baseline.
        EXPECT_NEAR(b->ascent - b->descent, static_cast<float>(b->pixelSize), 0.5f);
        EXPECT_GT(b->ascent, 0.0f);
        EXPECT_LT(b->descent, 0.0f);
        EXPECT_GE(b->lineHeight, b->ascent - b->descent);

        const UiGlyph& space = b->Get(' ');
        // A space has no ink to draw but must still move the pen.
        EXPECT_FALSE(space.visible);
        EXPECT_GT(space.advance, 0.0f);
        const UiGlyph& h = b->Get('H');
        ASSERT_TRUE(h.visible);
        // A capital sits on the baseline and stays below the ascent.
        EXPECT_NEAR(h.y0, 0.0f, 1.5f);
        EXPECT_GT(h.y1, 0.5f * b->ascent);
        EXPECT_LE(h.y1, b->ascent + 1.5f);
        EXPECT_GT(h.advance, h.x1 - h.x0 - 1.0f);
        // 'g' has a descender, '-' floats above the baseline.
        EXPECT_LT(b->Get('g').y0, -0.5f);
        EXPECT_GT(b->Get('-').y0, 0.0f);
        // Texture coordinates inside the atlas, top above bottom.
        EXPECT_GE(h.s0, 0.0f);
        EXPECT_LE(h.s1, 1.0f);
        EXPECT_LT(h.s0, h.s1);
        EXPECT_LT(h.t0, h.t1);
        // Ink really is where the glyph's box points.
        const Texture& t = *b->texture;
        // Turns the texture coordinates back into texels and sums their alpha. A box pointing at
        // an empty part of the atlas would stay near zero.
        float ink = 0.0f;
        for (int y = static_cast<int>(h.t0 * t.Height()); y < static_cast<int>(h.t1 * t.Height()); ++y) {
            for (int x = static_cast<int>(h.s0 * t.Width()); x < static_cast<int>(h.s1 * t.Width()); ++x) {
                ink += t.Sample(x, y).a;
            }
        }
        EXPECT_GT(ink, 2.0f);
    }
}

TEST(UiFont, BucketsAreBakedOnceAndLargeSizesShareTheTopBucket) {
    REQUIRE_FONT(font);
    // Equal pointers mean the same baked bucket. A size is rounded up to its bucket, so 33 and 40
    // share one while 41 needs the next; sizes above the top bucket use the top one, and 1 is
    // raised to 8.
    EXPECT_EQ(font->Bucket(40.0f), font->Bucket(33.0f));
    EXPECT_NE(font->Bucket(40.0f), font->Bucket(41.0f));
    EXPECT_EQ(UiFont::BucketSize(300.0f), UiFont::BucketSize(96.0f));
    EXPECT_EQ(UiFont::BucketSize(1.0f), 8);
}

TEST(UiFont, LatinOneIsBakedAndUnknownCharactersReadAsQuestionMarks) {
    REQUIRE_FONT(font);
    const UiFontBucket* b = font->Bucket(32.0f);
    ASSERT_NE(b, nullptr);
    // An unknown character yields the '?' glyph, so the tests below recognise the fallback by an
    // equal s0.
    const UiGlyph& q = b->Get('?');
    const UiGlyph& e = b->Get(0xE9); // e acute
    EXPECT_TRUE(e.visible);
    EXPECT_NE(e.s0, q.s0);
    const UiGlyph& cjk = b->Get(0x4E2D);
    EXPECT_EQ(cjk.s0, q.s0);
    EXPECT_EQ(cjk.advance, q.advance);
    EXPECT_EQ(b->Get(0x07).s0, q.s0); // a control character
    // "é" in UTF-8 measures as one glyph; a lone continuation byte as one '?'.
    EXPECT_FLOAT_EQ(font->MeasureLine("\xC3\xA9", 32.0f), e.advance);
    EXPECT_FLOAT_EQ(font->MeasureLine("\x80", 32.0f), q.advance);
    // Measuring scales with the size and stops at a line break.
    const float w = font->MeasureLine("+450", 40.0f);
    EXPECT_GT(w, 40.0f);
    EXPECT_LT(w, 120.0f);
    EXPECT_FLOAT_EQ(font->MeasureLine("+450\nmore", 40.0f), w);
    // The smaller size may use another bucket with its own rounding, so half the width is only
    // expected to within a tenth.
    EXPECT_NEAR(font->MeasureLine("+450", 20.0f), w * 0.5f, w * 0.1f);
}

TEST(UiFont, Utf8DecodingRejectsMalformedSequences) {
    struct Case {
        const char* bytes;
        uint32_t first;
        size_t consumed;
    };
    // Valid input joins the payload bits: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC. Malformed
    // input gives U+FFFD and consumes exactly one byte, so decoding always moves on and the byte
    // after a bad one gets its own chance; after C3 41 the next call starts at the 'A'.
    const Case cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC3", 0xFFFD, 1},         // cut short
        {"\xE2\x82", 0xFFFD, 1},     // cut short
        {"\xC0\xAF", 0xFFFD, 1},     // overlong '/'
        {"\xC3\x41", 0xFFFD, 1},     // not a continuation
        {"\xFF", 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The index is both input and output: it enters at the start of a sequence and comes back
        // just past it.
        size_t i = 0;
        EXPECT_EQ(NextCodepoint(c.bytes, i), c.first);
        EXPECT_EQ(i, c.consumed);
    }
}

TEST(UiFont, TheEnvironmentChoosesTheFont) {
    const char* old = std::getenv("ROOKMARCH_FONT");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old != nullptr ? old : "";
    setenv("ROOKMARCH_FONT", "/fonts/Chunky.ttf", 1);
    EXPECT_EQ(UiFont::DefaultPath(), std::filesystem::path("/fonts/Chunky.ttf"));
    unsetenv("ROOKMARCH_FONT");
    EXPECT_EQ(UiFont::DefaultPath(), std::filesystem::path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (old != nullptr) {
        setenv("ROOKMARCH_FONT", saved.c_str(), 1);
    }
}

// A font that fails to load stays usable as an object: Ok is false, Bucket gives null and text
// measures as zero wide.
TEST(UiFont, AMissingOrBadFontIsReportedNotFatal) {
    UiFont missing("/nonexistent/font.ttf");
    EXPECT_FALSE(missing.Ok());
    EXPECT_NE(missing.Error().find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_EQ(missing.Bucket(40.0f), nullptr);
    EXPECT_EQ(missing.MeasureLine("abc", 40.0f), 0.0f);

    const std::filesystem::path junk = std::filesystem::temp_directory_path() / "rookmarch_not_a_font.ttf";
    // The unnamed stream is closed at the end of this statement, so the file is complete when
    // UiFont opens it.
    std::ofstream(junk) << "definitely not truetype";
    UiFont bad(junk);
    EXPECT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error().find("not a TrueType font"), std::string::npos);
    std::filesystem::remove(junk);

    // A real font cut short must not be read past its end.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (in) {
        // The first 4096 bytes keep the font's header while cutting off table data that the header
        // points to.
        std::string head(4096, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        const std::filesystem::path cut = std::filesystem::temp_directory_path() / "rookmarch_cut_font.ttf";
        // Writes only as many bytes as were really read.
        std::ofstream(cut, std::ios::binary).write(head.data(), in.gcount());
        UiFont truncated(cut);
        EXPECT_FALSE(truncated.Ok());
        std::filesystem::remove(cut);
    }
}

} // namespace
} // namespace engine
