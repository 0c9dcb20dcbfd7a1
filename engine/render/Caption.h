#pragma once

#include "engine/render/Image.h"

#include <nlohmann/json_fwd.hpp>

namespace engine {

// A texture of one line of text in the game's bold face, for signs in the world (the boost gate's
// banner): {"type": "caption", "text": "BOOST", "size": [512, 128], "color": [...],
// "background": [...], "outline": [...], "outline_width": 6, "height": 0.7}. The letters fill
// `height` of the texture's height, or less when the line would not fit its width, centred.
// Row 0 of the image is its top. Without a font the texture is its background alone.
Image DrawCaption(const nlohmann::json& description, int width, int height);

}  // namespace engine
