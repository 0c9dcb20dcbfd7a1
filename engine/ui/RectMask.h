#pragma once

#include "engine/core/Component.h"

namespace engine {

// Clips everything below it (not its own graphic) to its rect: a bar's fill sliding inside its
// rounded track, a list scrolled inside its panel. Pointers outside the rect miss the clipped parts.
// Masks nest: below two masks only what lies inside both shows. Radial fills are not clipped.
class RectMask : public Component {};

}  // namespace engine
