/*
 * Translates ad modes to their option texts and back; both functions must spell a mode alike for
 * the round trip to hold, and the match is exact, case included.
 */
#include "game/services/LocalAdMode.h"

namespace rookmarch::services {

std::optional<LocalAdMode> ParseLocalAdMode(std::string_view text) {
    if (text == "available") return LocalAdMode::Available;
    if (text == "none") return LocalAdMode::None;
    if (text == "fail-show") return LocalAdMode::FailShow;
    if (text == "close-early") return LocalAdMode::CloseEarly;
    return std::nullopt;
}

const char* LocalAdModeName(LocalAdMode mode) {
    switch (mode) {
        case LocalAdMode::Available: return "available";
        case LocalAdMode::None: return "none";
        case LocalAdMode::FailShow: return "fail-show";
        case LocalAdMode::CloseEarly: return "close-early";
    }
    // Reached only by a value outside the enum.
    return "available";
}

}  // namespace rookmarch::services
