#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace rookmarch::services {

// One named value of an analytics event: a 64-bit integer or a double, never both.
struct AnalyticsParameter {
    std::string name;
    std::variant<int64_t, double> value;

    static AnalyticsParameter Int(std::string name, int64_t v) { return {std::move(name), v}; }
    static AnalyticsParameter Double(std::string name, double v) { return {std::move(name), v}; }

    bool isInteger() const { return std::holds_alternative<int64_t>(value); }
    int64_t intValue() const { return std::get<int64_t>(value); }
    double doubleValue() const { return std::get<double>(value); }
};

}  // namespace rookmarch::services
