#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace rookmarch::managers {

// Parses the text of a game data file (a level table, the configuration asset). Every failure is an
// engine::DataError naming `file`, line and column and, where it lies inside a value, the member
// path ("[3].Module_2"): syntax errors as the asset database reports them, and numbers the JSON
// library refuses (1e309 is beyond double range), which it would otherwise throw as its own
// out-of-range exception.
nlohmann::json ParseDataJson(const std::string& text, const std::string& file);

}  // namespace rookmarch::managers
