#pragma once

#include <optional>
#include <string_view>

namespace rookmarch::services {

// How the built-in ad network behaves (the --ads option).
enum class LocalAdMode {
    Available,   // every ad loads after its latency and shows
    None,        // no fill: nothing ever loads
    FailShow,    // ads load, but every show fails
    CloseEarly,  // rewarded videos are closed before they pay; interstitials show as usual
};

// "available", "none", "fail-show", "close-early"; nothing for any other text.
std::optional<LocalAdMode> ParseLocalAdMode(std::string_view text);
const char* LocalAdModeName(LocalAdMode mode);

}  // namespace rookmarch::services
