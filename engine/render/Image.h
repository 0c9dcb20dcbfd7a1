#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Tightly packed 8-bit RGBA pixels, first row at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0; }
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Largest width or height a decoded image may have: a 4096 x 4096 RGBA image is 64 MiB.
inline constexpr unsigned kMaxImageSize = 4096;

// Decodes a PNG into RGBA. Anything that is not a PNG, is 0 wide or high, is larger than
// kMaxImageSize a side or is damaged returns false and says why in error; out is left alone.
bool DecodePng(const std::vector<uint8_t>& bytes, Image& out, std::string& error);

// Reads a PNG file into RGBA, as DecodePng.
bool LoadImageFile(const std::filesystem::path& file, Image& out, std::string& error);

// Writes a PNG; creates the parent folder. On failure returns false and sets error.
bool WritePng(const std::filesystem::path& file, const Image& image, std::string& error);

} // namespace engine
