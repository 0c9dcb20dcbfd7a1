/*
 * Keeps one process-wide table of layer names, indexed by layer number, which the lookups read and
 * Define changes in place.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, Layers::kCount>& Names() {
    // Filled on first use, so calls made during static initialisation elsewhere also find the
    // defaults.
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "Ground";
        n[9] = "Player";
        n[10] = "Enemy";
        n[11] = "IgnoreCollision";
        n[12] = "Obstacle";
        n[13] = "Trigger";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    auto& n = Names();
    for (int i = 0; i < kCount; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Names()[layer];
}

void Layers::Define(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) Names()[layer] = std::move(name);
}

void Layers::ResetToDefaults() {
    auto& n = Names();
    // Also clears names added through Define, such as one at 20.
    n = {};
    n[0] = "Default"; n[1] = "TransparentFX"; n[2] = "Ignore Raycast"; n[4] = "Water"; n[5] = "UI";
    n[8] = "Ground"; n[9] = "Player"; n[10] = "Enemy"; n[11] = "IgnoreCollision"; n[12] = "Obstacle";
    n[13] = "Trigger";
}

}  // namespace engine
