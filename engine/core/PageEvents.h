#pragma once

#include <string_view>

namespace engine {

// Tells the web page what the game does: `Module.rookmarchEvent(kind, detail)` in web/pre.js,
// which keeps them for the page's loading bar and its tests ("first-frame", "moment" with the
// moment's name, "exit" with the exit code). Nothing happens on the desktop.
void PostPageEvent(std::string_view kind, std::string_view detail = {});

}  // namespace engine
