#pragma once

#include "engine/core/Math.h"

namespace rookmarch::util {

// Material property ids the game sets, and small vector helpers.
class Utils {
public:
    static const int SHADER_COLOR;     // "_BaseColor": the boss's tint
    static const int SHADER_BASE_MAP;  // "_BaseMap": body textures of crowd members, grunts and the king

    static engine::Vec3 SetX(const engine::Vec3& v, float val) { return {val, v.y, v.z}; }
    static engine::Vec3 SetY(const engine::Vec3& v, float val) { return {v.x, val, v.z}; }
    static engine::Vec3 SetZ(const engine::Vec3& v, float val) { return {v.x, v.y, val}; }
};

}  // namespace rookmarch::util
