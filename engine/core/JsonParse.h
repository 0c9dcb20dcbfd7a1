#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace engine {

// Parses the text of a data file. Every failure (bad syntax, a number beyond double range such as
// 1e309, broken UTF-8) throws DataError naming the file, line and column; the JSON library's own
// exceptions never escape. Every loader reads its JSON through this.
nlohmann::json ParseJsonText(std::string_view text, const std::string& fileForErrors);

}  // namespace engine
