#pragma once

#include "engine/render/Image.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Repeat, Clamp };

// CPU-side RGBA texture; a backend uploads it on first use and keys the copy by Id().
class Texture {
public:
    Texture(std::string name, Image image, TextureFilter filter = TextureFilter::Linear,
            TextureWrap wrap = TextureWrap::Repeat);

    const std::string& Name() const { return m_name; }
    int Width() const { return m_image.width; }
    int Height() const { return m_image.height; }
    const Image& Pixels() const { return m_image; }
    TextureFilter Filter() const { return m_filter; }
    TextureWrap Wrap() const { return m_wrap; }
    uint32_t Id() const { return m_id; }
    // True for the magenta stand-in of a texture that could not be loaded.
    bool IsFallback() const { return m_fallback; }

    // Red-green-blue-alpha at a pixel, 0..1 (tests and picking).
    glm::vec4 Sample(int x, int y) const;

    static std::shared_ptr<Texture> Solid(const std::string& name, glm::vec4 color, int size = 4);
    // A visible magenta and black checker a designer cannot miss.
    static std::shared_ptr<Texture> Missing(const std::string& name);

private:
    friend std::shared_ptr<Texture> MakeFallbackTexture(const std::string& name);
    std::string m_name;
    Image m_image;
    TextureFilter m_filter;
    TextureWrap m_wrap;
    uint32_t m_id = 0;
    bool m_fallback = false;
};

using TexturePtr = std::shared_ptr<const Texture>;

// Procedural description, for example
//   {"type": "checker", "size": [64, 64], "cells": 8, "colors": [[1,1,1,1], [0.2,0.2,0.2,1]]}
//   {"type": "gradient", "size": [4, 64], "from": [..], "to": [..], "direction": "vertical"|"horizontal"|"radial"}
//   {"type": "noise", "size": [64, 64], "seed": 3, "scale": 8, "colors": [[..], [..]]}
//   {"type": "solid", "color": [..]}
// Optional "filter": "linear"|"nearest", "wrap": "repeat"|"clamp". Throws std::runtime_error on bad fields.
std::shared_ptr<Texture> MakeProceduralTexture(const nlohmann::json& description, const std::string& name);

// Loads a texture asset: a .json procedural description or a PNG of 1..4096 pixels a side (any
// other image format is refused). Never returns null: an unreadable or bad file yields the magenta
// fallback and a warning naming the file in `warning`.
std::shared_ptr<Texture> LoadTextureFile(const std::filesystem::path& file, std::string& warning);
// The same from the bytes of a file already in memory; `file` names it and its extension picks the format.
std::shared_ptr<Texture> LoadTextureBytes(const std::vector<uint8_t>& bytes, const std::filesystem::path& file,
                                          std::string& warning);

} // namespace engine
