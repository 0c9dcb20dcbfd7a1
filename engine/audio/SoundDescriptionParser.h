#pragma once

#include "engine/audio/SfxParams.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace engine {

// Reads a sound description. Wrong types, unknown wave names and more layers or notes than SfxParams.h
// allows throw DataError naming the file and field;
// values out of range are clamped, and each clamp or unknown field adds one notice line.
//
// {"wave": "square", "frequency": 660, "slide": -2, "decay": 0.2}           one voice
// "comment" is free text at any level.
// {"loop": true, "volume": 0.4, "layers": [{...}, {"delay": 0.1, ...}]}     top-level fields are layer defaults
SoundDescription ParseSoundDescription(const nlohmann::json& json, const std::string& file,
                                       std::vector<std::string>& notices);

// Same, from text (syntax errors name the line and column).
SoundDescription ParseSoundDescriptionText(const std::string& text, const std::string& file,
                                           std::vector<std::string>& notices);

}  // namespace engine
