#pragma once

#include "game/common/VectorUtil.h"

namespace Stridewell {

// The character layer's name for the game's vector helpers (SetX/SetY/SetZ, Multiply, Clamp, Remap).
using Util = rookmarch::util::VectorUtil;

}  // namespace Stridewell
