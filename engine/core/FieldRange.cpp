/*
 * Tests whether a number lies within optional bounds, each inclusive or exclusive on its own, and
 * puts those bounds into words.
 */
#include "engine/core/FieldRange.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

bool FieldRange::Contains(double v) const {
    // Every ordered comparison with NaN is false, so without this line both bound checks would let
    // it through.
    if (std::isnan(v)) return false;
    if (minExclusive ? v <= min : v < min) return false;
    if (maxExclusive ? v >= max : v > max) return false;
    return true;
}

std::string FieldRange::Describe() const {
    const bool lower = std::isfinite(min);
    const bool upper = std::isfinite(max);
    const std::string lo = fmt::format("{}", min);
    const std::string hi = fmt::format("{}", max);
    if (lower && upper) {
        if (!minExclusive && !maxExclusive) return "between " + lo + " and " + hi;
        // With 0 exclusive and 1 inclusive this yields "above 0 and at most 1".
        return fmt::format("{} {} and {} {}", minExclusive ? "above" : "at least", lo,
                           maxExclusive ? "below" : "at most", hi);
    }
    if (lower) return (minExclusive ? "greater than " : "at least ") + lo;
    if (upper) return (maxExclusive ? "less than " : "at most ") + hi;
    return "a number";
}

}  // namespace engine
