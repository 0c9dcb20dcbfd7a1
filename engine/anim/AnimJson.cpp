/*
 * Reads typed values out of parsed JSON and throws a DataError naming the file and the place when
 * a value does not fit. Callers pass the place down as a path, and the readers extend it with a
 * key or an index as they descend. Readers ending in Or return a fallback for a missing key or a
 * null, yet still reject a value of the wrong type; the others insist on the value. Vectors and
 * rotations are built on Float, so they share its range check.
 */
#include "engine/anim/AnimJson.h"

#include "engine/core/DataError.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::anim_json {

namespace {
// Place "clip" and key "keys" give "clip.keys"; at the top level, where place is empty, the key
// stands alone.
std::string Join(const std::string& place, const char* key) { return place.empty() ? key : place + "." + key; }
const nlohmann::json& EmptyArray() {
    // Static because ArrayOr returns a reference, which must outlive the call.
    static const nlohmann::json empty = nlohmann::json::array();
    return empty;
}
}  // namespace

// Never returns. BoolOr and Rotation end in a call to it with no return statement after, so it
// must keep throwing.
void Reader::Fail(const std::string& place, const std::string& what) const { throw DataError(file_, place, what); }

const nlohmann::json& Reader::Object(const nlohmann::json& j, const std::string& place) const {
    if (!j.is_object()) Fail(place, "expected an object");
    return j;
}

// The result refers into j and is valid only as long as j is. The key is checked first because
// operator[] on a const object must not be given a missing key.
const nlohmann::json& Reader::Array(const nlohmann::json& j, const char* key, const std::string& place) const {
    if (!j.is_object() || !j.contains(key)) Fail(place, std::string("missing \"") + key + "\"");
    const nlohmann::json& a = j[key];
    if (!a.is_array()) Fail(place, "expected an array");
    return a;
}

const nlohmann::json& Reader::ArrayOr(const nlohmann::json& j, const char* key, const std::string& place) const {
    if (!j.is_object() || !j.contains(key) || j[key].is_null()) return EmptyArray();
    const nlohmann::json& a = j[key];
    if (!a.is_array()) Fail(Join(place, key), "expected an array");
    return a;
}

std::string Reader::String(const nlohmann::json& j, const char* key, const std::string& place) const {
    if (!j.is_object() || !j.contains(key)) Fail(place, std::string("missing \"") + key + "\"");
    if (!j[key].is_string()) Fail(Join(place, key), "expected a string");
    return j[key].get<std::string>();
}

std::string Reader::StringOr(const nlohmann::json& j, const char* key, const std::string& fallback,
                             const std::string& place) const {
    if (!j.is_object() || !j.contains(key) || j[key].is_null()) return fallback;
    if (!j[key].is_string()) Fail(Join(place, key), "expected a string");
    return j[key].get<std::string>();
}

float Reader::Float(const nlohmann::json& j, const std::string& place) const {
    if (!j.is_number()) Fail(place, "expected a number");
    const double d = j.get<double>();
    // Checked as a double before narrowing, since converting a value beyond float's range is
    // undefined. 1e39 is a valid double but fails here.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Fail(place, "number out of range");
    return static_cast<float>(d);
}

float Reader::FloatOr(const nlohmann::json& j, const char* key, float fallback, const std::string& place) const {
    if (!j.is_object() || !j.contains(key) || j[key].is_null()) return fallback;
    return Float(j[key], Join(place, key));
}

int Reader::IntOr(const nlohmann::json& j, const char* key, int fallback, const std::string& place) const {
    if (!j.is_object() || !j.contains(key) || j[key].is_null()) return fallback;
    const nlohmann::json& v = j[key];
    // Booleans count as 1 and 0, but a number written as 3.0 is stored as floating point and is
    // rejected by the next test.
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (!v.is_number_integer()) Fail(Join(place, key), "expected an integer");
    // An unsigned value above the int64_t range turns negative when read as signed:
    // 18446744073709551615 would come out as -1 and pass the first two tests. The unsigned
    // comparison catches it.
    if (v.get<int64_t>() < std::numeric_limits<int>::min() || v.get<int64_t>() > std::numeric_limits<int>::max() ||
        (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())))
        Fail(Join(place, key), "integer out of range");
    return v.get<int>();
}

bool Reader::BoolOr(const nlohmann::json& j, const char* key, bool fallback, const std::string& place) const {
    if (!j.is_object() || !j.contains(key) || j[key].is_null()) return fallback;
    const nlohmann::json& v = j[key];
    if (v.is_boolean()) return v.get<bool>();
    // Any non-zero integer is true, so 2 and -1 both are; 1.0 is refused.
    if (v.is_number_integer()) return v.get<int64_t>() != 0;
    Fail(Join(place, key), "expected true or false");
}

Vec3 Reader::Vec3Of(const nlohmann::json& j, const std::string& place) const {
    if (!j.is_array() || j.size() != 3) Fail(place, "expected [x, y, z]");
    return {Float(j[0], place + "[0]"), Float(j[1], place + "[1]"), Float(j[2], place + "[2]")};
}

Quat Reader::Rotation(const nlohmann::json& j, const std::string& place) const {
    if (j.is_array() && j.size() == 4) {
        // The file stores x, y, z, w while the constructor takes w first, hence index 3 in front.
        // The result is scaled to unit length: [0, 0, 0, 2] has length 2 and becomes the identity.
        // A length near zero gives no direction to scale, so it fails instead of dividing.
        Quat q(Float(j[3], place + "[3]"), Float(j[0], place + "[0]"), Float(j[1], place + "[1]"),
               Float(j[2], place + "[2]"));
        const float len = glm::length(q);
        if (!(len > 1e-6f)) Fail(place, "a quaternion of zero length");
        return q / len;
    }
    if (j.is_array() && j.size() == 3) return math::Euler(Vec3Of(j, place));
    Fail(place, "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
}

}  // namespace engine::anim_json
