/*
 * Moves RGBA images between PNG files and memory, decoding with libpng and encoding with stb.
 * Loading reads the whole file and passes its bytes to the decoder, which checks the signature,
 * then the header's size, and only then allocates and decodes pixels. Writing checks that the
 * buffer matches the stated size before encoding.
 */
#include "engine/render/Image.h"

#include "engine/core/ReadFile.h"

#include <png.h>

// Static so the stb code stays private to this file and cannot clash with another user of stb.
// stb only writes here (screenshots); reading goes through libpng.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <array>
#include <cstring>
#include <system_error>

namespace engine {

namespace {

constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Frees libpng's decoder state however decoding ends.
struct PngReadGuard {
    // A reference, so the destructor frees the very struct that libpng has been filling.
    png_image& image;
    ~PngReadGuard() { png_image_free(&image); }
};

} // namespace

bool DecodePng(const std::vector<uint8_t>& bytes, Image& out, std::string& error) {
    // The length test comes first, so memcmp never reads past a short or empty buffer.
    if (bytes.size() < kPngSignature.size() ||
        std::memcmp(bytes.data(), kPngSignature.data(), kPngSignature.size()) != 0) {
        error = "not a PNG file (textures are PNG)";
        return false;
    }
    png_image image;
    // Zeroing leaves libpng's internal pointer null, so the guard has nothing to free if reading
    // fails early. libpng also requires the version to be set before the first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    PngReadGuard guard{image};
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        error = std::string("not a readable PNG (") + image.message + ")";
        return false;
    }
    // Checked before any pixel memory is asked for: the header alone decides the size.
    if (image.width == 0 || image.height == 0 || image.width > kMaxImageSize || image.height > kMaxImageSize) {
        error = "PNG is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                "; textures are 1 to " + std::to_string(kMaxImageSize) + " pixels a side";
        return false;
    }
    // Set between the two read calls: libpng converts grey, palette or 16-bit input to this
    // format, and PNG_IMAGE_SIZE depends on it. A 2 x 3 image needs 2 * 3 * 4 = 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    Image decoded;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top first. No background colour is needed
    // because alpha is kept.
    if (png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr) == 0) {
        error = std::string("not a readable PNG (") + image.message + ")";
        return false;
    }
    // Reached only after a full decode, which is how a damaged file leaves the caller's image as
    // it was.
    out = std::move(decoded);
    return true;
}

bool LoadImageFile(const std::filesystem::path& file, Image& out, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes, error)) return false;
    return DecodePng(std::vector<uint8_t>(bytes.begin(), bytes.end()), out, error);
}

bool WritePng(const std::filesystem::path& file, const Image& image, std::string& error) {
    // A buffer of the wrong length is refused as well, since the encoder trusts width and height
    // and would read past a short one. The cast makes the multiplication run in size_t.
    if (image.Empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = "image is empty";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) {
        // The error code overload does not throw on a filesystem error. If the folder could not be
        // made, the write below fails and reports it.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                       image.width * 4) == 0) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace engine
