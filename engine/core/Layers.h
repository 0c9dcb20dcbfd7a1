#pragma once

#include <string>
#include <string_view>

namespace engine {

// Up to 32 named layers. Defaults match what designers expect; assets/layers.json may name more.
class Layers {
public:
    static constexpr int kCount = 32;
    static int NameToLayer(std::string_view name);  // -1 if unknown
    static std::string LayerToName(int layer);      // "" if unnamed
    static void Define(int layer, std::string name);
    static void ResetToDefaults();
    static unsigned Mask(std::string_view name) { int l = NameToLayer(name); return l < 0 ? 0u : 1u << l; }
};

}  // namespace engine
