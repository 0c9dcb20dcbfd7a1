// Texture files: procedural descriptions (text starting with '{') as "<fuzz>.json", anything else
// through the image decoder as "<fuzz>.png". A texture always comes back; a bad file gives the
// magenta stand-in and a warning naming the file.

#include "FuzzSupport.h"

#include "engine/render/Texture.h"

#include <cctype>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t first = 0;
    while (first < size && std::isspace(data[first])) ++first;
    const bool json = first < size && data[first] == '{';
    const std::string name = std::string(fuzz::kFile) + (json ? ".json" : ".png");

    std::string warning;
    const std::shared_ptr<engine::Texture> texture =
        engine::LoadTextureBytes(std::vector<uint8_t>(data, data + size), name, warning);
    if (!texture) fuzz::Broken("a texture file gave no texture");
    if (texture->IsFallback()) {
        if (warning.find(name) == std::string::npos) fuzz::Broken("a texture warning does not name the file");
        return 0;
    }
    if (!warning.empty()) fuzz::Broken("a texture came with a warning but is not the stand-in");
    const engine::Image& image = texture->Pixels();
    const int maxSide = static_cast<int>(engine::kMaxImageSize);
    if (image.width < 1 || image.height < 1 || image.width > maxSide || image.height > maxSide)
        fuzz::Broken("a texture outside 1..4096 pixels a side was accepted");
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
        fuzz::Broken("a texture's pixels do not match its size");
    return 0;
}
