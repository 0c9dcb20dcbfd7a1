#pragma once

#include "game/common/VectorUtil.h"

namespace rookmarch::util {

// Material property ids the game sets; the vector helpers (SetX/SetY/SetZ, ...) are the shared set.
class Utils : public VectorUtil {
public:
    static const int SHADER_COLOR;     // "_BaseColor": the boss's tint
    static const int SHADER_BASE_MAP;  // "_BaseMap": body textures of crowd members, grunts and the king
};

}  // namespace rookmarch::util
