#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// The stable id of a parameter, state or tag name: 32-bit FNV-1a of its bytes. The same on every
// platform and run, so ids may be kept in statics and data.
constexpr int AnimatorHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

}  // namespace engine
