#pragma once

#include <limits>
#include <string>

namespace engine {

// The values a reflected number field accepts. The loader checks it as it reads the field, so a
// file with a speed of -3 fails with its path and field like any other bad field instead of
// producing a fighter that runs backwards.
//
//   t.Field("radius", &Capsule::radius, FieldRange::Above(0));
struct FieldRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minExclusive = false;
    bool maxExclusive = false;

    static FieldRange AtLeast(double min) { return {min, std::numeric_limits<double>::infinity(), false, false}; }
    static FieldRange Above(double min) { return {min, std::numeric_limits<double>::infinity(), true, false}; }
    static FieldRange Between(double min, double max) { return {min, max, false, false}; }
    // [min, max)
    static FieldRange From(double min, double below) { return {min, below, false, true}; }

    bool Contains(double v) const;
    // "greater than 0", "at least -1", "at least 0 and below 1", "between 0 and 1"
    std::string Describe() const;
};

}  // namespace engine
