#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace engine::anim_json {

// Checked reads from the animation asset files; every failure is a DataError naming the file and
// the place in it ("layers[0].states[2].clip").
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& place, const std::string& what) const;

    const nlohmann::json& Object(const nlohmann::json& j, const std::string& place) const;
    // j[key] as an array; a missing key is an error.
    const nlohmann::json& Array(const nlohmann::json& j, const char* key, const std::string& place) const;
    // j[key] as an array, or an empty array when missing.
    const nlohmann::json& ArrayOr(const nlohmann::json& j, const char* key, const std::string& place) const;
    std::string String(const nlohmann::json& j, const char* key, const std::string& place) const;
    std::string StringOr(const nlohmann::json& j, const char* key, const std::string& fallback,
                         const std::string& place) const;
    float Float(const nlohmann::json& j, const std::string& place) const;
    float FloatOr(const nlohmann::json& j, const char* key, float fallback, const std::string& place) const;
    int IntOr(const nlohmann::json& j, const char* key, int fallback, const std::string& place) const;
    bool BoolOr(const nlohmann::json& j, const char* key, bool fallback, const std::string& place) const;
    Vec3 Vec3Of(const nlohmann::json& j, const std::string& place) const;
    // [x, y, z] Euler degrees or [x, y, z, w] quaternion.
    Quat Rotation(const nlohmann::json& j, const std::string& place) const;

    const std::string& file() const { return file_; }

private:
    std::string file_;
};

}  // namespace engine::anim_json
