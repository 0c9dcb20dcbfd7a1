/*
 * Checks that the image loader accepts PNG files only within a size limit, using files made up in
 * memory and written to a scratch folder. The helpers assemble PNG chunks byte by byte, so a
 * header can claim a size that its pixel data does not back up. The test first loads each file
 * directly and looks at the error text, then asks the shared asset cache for the same files by
 * name, which works only while the scratch folder is its root. The cache is a singleton, so its
 * root and warning sink are put back at the end.
 */
#include "RenderTestUtil.h"
#include "tests/support/ProcessId.h"

#include "engine/render/Image.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// Bitwise CRC-32 as PNG uses it. The term 0u - (c & 1u) is all ones when the low bit is set and
// zero otherwise, so the polynomial is applied without a branch.
uint32_t Crc32(const uint8_t* data, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

void PutBE(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length field counts only the data, while the checksum covers the four type letters and the
// data. A correct checksum matters here: it keeps a bad CRC from being the reason a file is
// refused.
void Chunk(Bytes& out, const char* type, const Bytes& data) {
    PutBE(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE(out, Crc32(body.data(), body.size()));
}

// A PNG whose header claims width x height RGBA but whose pixel data is a few bytes of nothing.
Bytes PngClaiming(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    PutBE(ihdr, width);
    PutBE(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    Chunk(png, "IEND", {});
    return png;
}

// Copies by the string's own length, so embedded zero bytes survive. Callers with zeros in a
// literal must pass its length, as with the 35 bytes of the GIF.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("rookmarch-images-" + std::to_string(support::ProcessId()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
        const std::filesystem::path file = dir_ / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the path is returned.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    std::filesystem::path WriteImage(const std::string& name, int width, int height) {
        Image img;
        img.width = width;
        img.height = height;
        img.pixels.assign(static_cast<size_t>(width) * height * 4, 200);
        std::string err;
        // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(WritePng(dir_ / name, img, err)) << err;
        return dir_ / name;
    }

    std::filesystem::path dir_;
};

// Only PNGs of 1..4096 pixels a side become textures; everything else is the stand-in, said once.
TEST_F(ImageFiles, OnlySanePngsBecomeTextures) {
    // The why field is a fragment the error must contain, so a file refused for the wrong reason
    // still fails the test.
    struct Case { std::string name; Bytes bytes; const char* why; };
    const Case cases[] = {
        {"huge.png", PngClaiming(100000, 100000), "100000 x 100000"},
        {"wide.png", PngClaiming(4097, 1), "4097 x 1"},
        {"empty_header.png", PngClaiming(0, 16), "PNG"},
        {"truncated.png", PngClaiming(64, 64), "PNG"},
        {"signature_only.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, "PNG"},
        {"tiny.gif", Text(std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00"
                                      "\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 35)), "not a PNG"},
        {"tiny.ppm", Text(std::string("P6\n1 1\n255\n\xff\x00\x00", 14)), "not a PNG"},
        {"tiny.tga", Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 1, 2, 3, 4}, "not a PNG"},
        {"two_bytes.png", Bytes{0xff, 0xd8}, "not a PNG"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = Write(c.name, c.bytes);
        Image img;
        std::string error;
        EXPECT_FALSE(LoadImageFile(file, img, error)) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(img.Empty()) << c.name;
    }
    // A real PNG one pixel past the limit is refused; one at the limit is read.
    Image img;
    std::string error;
    EXPECT_FALSE(LoadImageFile(WriteImage("over.png", 4097, 2), img, error));
    EXPECT_NE(error.find("4096"), std::string::npos) << error;
    ASSERT_TRUE(LoadImageFile(WriteImage("edge.png", 4096, 2), img, error)) << error;
    EXPECT_EQ(img.width, 4096);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.pixels[0], 200);

    // Through the asset cache: the stand-in, with one message naming the file however often it is asked for.
    RenderAssets& assets = RenderAssets::Instance();
    std::vector<std::string> warnings;
    assets.SetWarningSink([&](const std::string& w) { warnings.push_back(w); });
    assets.SetRoot(dir_);
    // Two rounds over nine files make 18 requests but must leave only nine warnings, in the order
    // of the first round.
    for (int i = 0; i < 2; ++i) {
        for (const Case& c : cases) EXPECT_TRUE(assets.GetTexture(c.name)->IsFallback()) << c.name;
    }
    ASSERT_EQ(warnings.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(warnings[i].find(cases[i].name), std::string::npos) << warnings[i];
    // The sink holds a reference to the local vector, so it must be detached before that vector
    // goes away.
    assets.SetWarningSink(nullptr);
    assets.SetRoot(test::AssetsDir());
}

} // namespace
} // namespace engine
