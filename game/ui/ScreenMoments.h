#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace rookmarch::ui {

// Every moment the screens mark with engine::Moments::Mark, in the order a player meets them. A
// tool that waits for a moment (--screenshot-on, an input script's "wait") refuses a name missing
// here, since it would wait forever; a screen that marks a new moment adds it here.
inline constexpr std::array<std::string_view, 8> kScreenMoments = {"loading", "menu", "settings", "privacy",
                                                                   "run",     "win",  "lose",     "chest"};

inline bool IsScreenMoment(std::string_view name) {
    return std::find(kScreenMoments.begin(), kScreenMoments.end(), name) != kScreenMoments.end();
}

// "loading, menu, ..." for messages.
inline std::string ScreenMomentList() {
    std::string out;
    for (std::string_view m : kScreenMoments) {
        if (!out.empty()) out += ", ";
        out += m;
    }
    return out;
}

}  // namespace rookmarch::ui
