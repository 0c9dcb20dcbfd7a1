#pragma once

#include <string>

namespace rookmarch::app {

// The asset folder: the option if given, else assets/ beside the executable, else the source tree's.
// Returns "" when none holds a scene build list.
std::string FindAssetRoot(const std::string& option, const char* argv0);

}  // namespace rookmarch::app
