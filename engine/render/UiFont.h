#pragma once

#include "engine/render/Texture.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One baked glyph. Box offsets are in bucket pixels from the pen on the baseline, y up;
// s/t are texture coordinates in the atlas (t = 0 is the atlas' top row).
struct UiGlyph {
    float advance = 0.0f;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f; // y0 bottom, y1 top
    float s0 = 0.0f, t0 = 0.0f, s1 = 0.0f, t1 = 0.0f; // t0 at the top edge, t1 at the bottom
    bool visible = false;                             // false for blanks (space)
};

// The glyphs of one pixel size, baked once into one white-with-coverage texture.
struct UiFontBucket {
    int pixelSize = 0;   // ascent - descent in pixels
    float ascent = 0.0f; // above the baseline, pixels
    float descent = 0.0f; // below the baseline, pixels (negative)
    float lineHeight = 0.0f;
    std::array<UiGlyph, 256> glyphs{}; // by code point; unbaked ones copy '?'
    std::shared_ptr<Texture> texture;

    // Code points outside Latin-1 (or without a glyph) come back as '?'.
    const UiGlyph& Get(uint32_t codepoint) const { return glyphs[codepoint < 256 ? codepoint : '?']; }
};

// A TrueType font read once; sizes are baked on first use into buckets (8, 12, 16, ... 96 px),
// so a label of any size costs one atlas per bucket for the whole run.
class UiFont {
public:
    // Reads the file now. Check Ok(); a missing or bad file leaves the font empty with Error() set.
    explicit UiFont(const std::filesystem::path& file);
    ~UiFont();
    UiFont(const UiFont&) = delete;
    UiFont& operator=(const UiFont&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    const std::filesystem::path& File() const { return m_file; }

    // The bucket for text drawn `pixelSize` high (the next larger baked size, the largest beyond it).
    // Bakes it on first use. Null when the font is not Ok.
    const UiFontBucket* Bucket(float pixelSize);

    // The bucket size used for a pixel size.
    static int BucketSize(float pixelSize);

    // Width in pixels of one line of UTF-8 text at `pixelSize` (stops at a line break).
    float MeasureLine(std::string_view utf8, float pixelSize);

    // The game's font: ROOKMARCH_FONT when set, else DejaVuSans from fonts-dejavu-core. A missing font
    // is reported once through the log; text is then skipped.
    static UiFont& Default();
    // Path Default() reads.
    static std::filesystem::path DefaultPath();
    // The bold face for headings and buttons: ROOKMARCH_FONT_BOLD when set, else DejaVuSans-Bold.
    // When it cannot be read, bold text falls back to Default() (reported once).
    static UiFont& DefaultBold();
    static std::filesystem::path DefaultBoldPath();

private:
    void Bake(UiFontBucket& bucket, int size);

    std::filesystem::path m_file;
    std::vector<unsigned char> m_data;
    bool m_ok = false;
    std::string m_error;
    std::vector<std::unique_ptr<UiFontBucket>> m_buckets; // one slot per bucket size, null until baked
};

// Decodes the next UTF-8 code point at `i` and advances `i`. Malformed bytes yield U+FFFD and skip one byte.
uint32_t NextCodepoint(std::string_view text, size_t& i);

} // namespace engine
