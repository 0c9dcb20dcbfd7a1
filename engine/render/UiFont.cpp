/*
 * Turns a TrueType file into glyph atlases for UI text and decodes the UTF-8 that selects the
 * glyphs. The constructor reads and checks the file and keeps its bytes, because baking parses
 * them again; baking itself waits until Bucket() is first asked for a size. Requests are rounded
 * up to a bucket, and callers scale the baked metrics by requested size over bucket size. A size
 * whose glyphs cannot be packed keeps a bucket without a texture, so callers test both the pointer
 * and the texture.
 */
#include "engine/render/UiFont.h"

#include "engine/core/Log.h"
#include "engine/core/ReadFile.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

// Must stay in ascending order: BucketIndex takes the first entry that is large enough.
constexpr int kBucketSizes[] = {8, 12, 16, 20, 24, 32, 40, 48, 64, 80, 96};
constexpr int kBucketCount = static_cast<int>(std::size(kBucketSizes));
constexpr int kMaxAtlas = 4096;

// 13 px gives index 2, the 16 px bucket, so glyphs are normally scaled down. Sizes above 96 stay
// in the last bucket and are magnified: 192 px draws the 96 px glyphs at scale 2.
int BucketIndex(float pixelSize) {
    for (int i = 0; i < kBucketCount; ++i) {
        if (pixelSize <= static_cast<float>(kBucketSizes[i])) {
            return i;
        }
    }
    return kBucketCount - 1;
}

uint32_t ReadU32(const std::vector<unsigned char>& d, size_t at) {
    return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | uint32_t{d[at + 3]};
}

// stb_truetype trusts the file; check that the table directory stays inside it before handing it over.
bool TablesInside(const std::vector<unsigned char>& d, size_t offset) {
    if (d.size() < offset + 12) {
        return false;
    }
    // The 12-byte header holds the table count in bytes 4 and 5. One 16-byte entry per table
    // follows, ending in the table's offset and length.
    const size_t tables = (size_t{d[offset + 4]} << 8) | d[offset + 5];
    if (tables == 0 || d.size() < offset + 12 + tables * 16) {
        return false;
    }
    for (size_t i = 0; i < tables; ++i) {
        const size_t entry = offset + 12 + i * 16;
        // Widened to 64 bits so that the sum of two large 32-bit values cannot wrap round and pass
        // the check.
        const uint64_t start = ReadU32(d, entry + 8);
        const uint64_t length = ReadU32(d, entry + 12);
        if (start + length > d.size()) {
            return false;
        }
    }
    return true;
}

} // namespace

// Needs i < text.size(). The lead byte gives the number of continuation bytes and the top bits,
// then each continuation byte adds six more: C3 A9 starts as 3, and (3 << 6) | 0x29 gives 0xE9.
// Every path moves i by at least one byte, so a loop over the text ends.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(extra) >= text.size()) { // cut short
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms would let one character hide as another.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is refused; the next call
    // meets 80 on its own and yields a second U+FFFD.
    if (cp < kMin[extra] || cp > 0x10FFFF) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

UiFont::UiFont(const std::filesystem::path& file) : m_file(file) {
    m_buckets.resize(kBucketCount);
    std::string bytes, error;
    if (!ReadWholeFile(file, bytes, error)) {
        m_error = "font " + error;
        return;
    }
    m_data.assign(bytes.begin(), bytes.end());
    stbtt_fontinfo info;
    // The length check comes first because stb is given no buffer size and would read past the end
    // of a shorter file.
    const int offset = m_data.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(m_data.data(), 0);
    if (offset < 0 || !TablesInside(m_data, static_cast<size_t>(offset)) ||
        !stbtt_InitFont(&info, m_data.data(), offset)) {
        m_error = "font " + file.string() + " is not a TrueType font";
        m_data.clear();
        return;
    }
    m_ok = true;
}

UiFont::~UiFont() = default;

int UiFont::BucketSize(float pixelSize) {
    return kBucketSizes[BucketIndex(pixelSize)];
}

const UiFontBucket* UiFont::Bucket(float pixelSize) {
    if (!m_ok) {
        return nullptr;
    }
    const int index = BucketIndex(pixelSize);
    std::unique_ptr<UiFontBucket>& slot = m_buckets[static_cast<size_t>(index)];
    // A failed bake still fills the slot, so packing is tried and its error logged once per size.
    if (!slot) {
        slot = std::make_unique<UiFontBucket>();
        Bake(*slot, kBucketSizes[index]);
    }
    return slot.get();
}

void UiFont::Bake(UiFontBucket& bucket, int size) {
    stbtt_fontinfo info;
    stbtt_InitFont(&info, m_data.data(), stbtt_GetFontOffsetForIndex(m_data.data(), 0));
    // This scale makes ascent minus descent equal to size; descent is negative. Ascent 1900,
    // descent -500, no gap and size 24 give a scale of 0.01, hence 19, -5 and a line height of 24.
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    bucket.pixelSize = size;
    bucket.ascent = static_cast<float>(ascent) * scale;
    bucket.descent = static_cast<float>(descent) * scale;
    bucket.lineHeight = static_cast<float>(ascent - descent + lineGap) * scale;

    // Printable ASCII and the printable Latin-1 supplement.
    constexpr int kFirstA = 32, kCountA = 95, kFirstB = 160, kCountB = 96;
    std::vector<stbtt_packedchar> packedA(kCountA), packedB(kCountB);
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = static_cast<float>(size);
    ranges[0].first_unicode_codepoint_in_range = kFirstA;
    ranges[0].num_chars = kCountA;
    ranges[0].chardata_for_range = packedA.data();
    ranges[1].font_size = static_cast<float>(size);
    ranges[1].first_unicode_codepoint_in_range = kFirstB;
    ranges[1].num_chars = kCountB;
    ranges[1].chardata_for_range = packedB.data();

    // Grow the atlas until everything fits.
    int w = 128, h = 128;
    std::vector<unsigned char> coverage;
    bool packed = false;
    // Doubles the shorter side each time: 128x128, 256x128, 256x256 and on to 4096x4096. Coverage
    // is cleared for each try, since a failed one may have left glyphs in it.
    while (!packed && w <= kMaxAtlas && h <= kMaxAtlas) {
        coverage.assign(static_cast<size_t>(w) * h, 0);
        stbtt_pack_context pc;
        // Two pixels of padding keep linear filtering from picking up a neighbouring glyph.
        if (stbtt_PackBegin(&pc, coverage.data(), w, h, 0, 2, nullptr)) {
            packed = stbtt_PackFontRanges(&pc, m_data.data(), 0, ranges, 2) != 0;
            stbtt_PackEnd(&pc);
        }
        if (!packed) {
            (w <= h ? w : h) *= 2;
        }
    }
    if (!packed) {
        Log::Error("font {}: {} px glyphs do not fit a {} px atlas; text of that size is skipped", m_file.string(), size,
                   kMaxAtlas);
        return;
    }

    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        img.pixels[i * 4 + 0] = 255;
        img.pixels[i * 4 + 1] = 255;
        img.pixels[i * 4 + 2] = 255;
        img.pixels[i * 4 + 3] = coverage[i];
    }
    bucket.texture = std::make_shared<Texture>("font " + std::to_string(size) + "px", std::move(img),
                                               TextureFilter::Linear, TextureWrap::Clamp);

    const float iw = 1.0f / static_cast<float>(w);
    const float ih = 1.0f / static_cast<float>(h);
    auto convert = [&](const stbtt_packedchar& p) {
        UiGlyph g;
        g.advance = p.xadvance;
        g.x0 = p.xoff;
        g.x1 = p.xoff2;
        // A letter with yoff -9 and yoff2 2 gets y1 = 9 and y0 = -2, so it dips two pixels under
        // the baseline.
        g.y1 = -p.yoff; // stb measures down from the baseline
        g.y0 = -p.yoff2;
        g.s0 = static_cast<float>(p.x0) * iw;
        g.s1 = static_cast<float>(p.x1) * iw;
        g.t0 = static_cast<float>(p.y0) * ih;
        g.t1 = static_cast<float>(p.y1) * ih;
        g.visible = p.x1 > p.x0 && p.y1 > p.y0;
        return g;
    };
    const UiGlyph question = convert(packedA['?' - kFirstA]);
    // Filled first so that the slots neither range covers, 0 to 31 and 127 to 159, hold '?'; the
    // loops then overwrite the others.
    bucket.glyphs.fill(question);
    for (int i = 0; i < kCountA; ++i) {
        bucket.glyphs[static_cast<size_t>(kFirstA + i)] = convert(packedA[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < kCountB; ++i) {
        bucket.glyphs[static_cast<size_t>(kFirstB + i)] = convert(packedB[static_cast<size_t>(i)]);
    }
    // A tab reads as a space; other control characters stay '?'.
    bucket.glyphs['\t'] = bucket.glyphs[' '];
    // A no-break space is a space.
    bucket.glyphs[0xA0] = bucket.glyphs[' '];
}

float UiFont::MeasureLine(std::string_view utf8, float pixelSize) {
    const UiFontBucket* b = Bucket(pixelSize);
    if (b == nullptr || b->texture == nullptr) {
        return 0.0f;
    }
    // Scale, decoding and the '\r' rule match UiRenderer::BreakLines, so a line measures as wide
    // as it is laid out.
    const float scale = pixelSize / static_cast<float>(b->pixelSize);
    float width = 0.0f;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = NextCodepoint(utf8, i);
        if (cp == '\n') {
            break;
        }
        if (cp == '\r') {
            continue;
        }
        width += b->Get(cp).advance * scale;
    }
    return width;
}

std::filesystem::path UiFont::DefaultPath() {
    if (const char* env = std::getenv("ROOKMARCH_FONT"); env != nullptr && env[0] != '\0') {
        return env;
    }
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

UiFont& UiFont::Default() {
    static UiFont font(DefaultPath());
    static const bool reported = [] {
        if (!font.Ok()) {
            Log::Error("ui: {}; text is not drawn (install fonts-dejavu-core or set ROOKMARCH_FONT to a .ttf file)",
                       font.Error());
        }
        return true;
    }();
    (void)reported;
    return font;
}

std::filesystem::path UiFont::DefaultBoldPath() {
    if (const char* env = std::getenv("ROOKMARCH_FONT_BOLD"); env != nullptr && env[0] != '\0') {
        return env;
    }
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

UiFont& UiFont::DefaultBold() {
    static UiFont font(DefaultBoldPath());
    if (font.Ok()) {
        return font;
    }
    static const bool reported = [] {
        Log::Warn("ui: {}; bold text uses the regular face", font.Error());
        return true;
    }();
    (void)reported;
    // The regular font can fail to load too, so the result may still be a font that is not Ok.
    return Default();
}

} // namespace engine
