#pragma once

#include <cstdint>

namespace engine {

// Where a CharacterController::Move touched something. A bit set.
enum class CollisionFlags : uint8_t {
    None = 0,
    Sides = 1 << 0,  // blocked sideways (walls, other capsules, slopes too steep to walk)
    Above = 1 << 1,  // hit a ceiling while moving up
    Below = 1 << 2,  // stands on walkable ground at the end of the move
};

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) { return (set & flag) != CollisionFlags::None; }

}  // namespace engine
