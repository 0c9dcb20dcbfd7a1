#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace engine {

// Arrays and objects nest at most this deep in any file the game reads. The deepest shipped asset
// nests 15; the bound keeps every recursive walk of a parsed value (copies, comparisons, writing it
// out) far from the end of the stack, on any thread and in sanitizer builds.
inline constexpr int kMaxJsonDepth = 256;

// Parses the text of a data file. Every failure (bad syntax, nesting deeper than kMaxJsonDepth, a
// number beyond double range such as 1e309, broken UTF-8) throws DataError naming the file, line
// and column; the JSON library's own exceptions never escape. Every loader reads its JSON through
// this.
nlohmann::json ParseJsonText(std::string_view text, const std::string& fileForErrors);

// The nesting check of ParseJsonText alone, for a reader that parses by other rules: throws
// DataError at the first place the text nests deeper than kMaxJsonDepth (or at a syntax error
// before it); returns quietly for text that nests no deeper, whatever else is wrong with it.
void CheckJsonDepth(std::string_view text, const std::string& fileForErrors);

// A value as an error message shows it: a number, flag or short string as written, a long
// string by its start, an array or object by its size ("[...] (3 elements)"). Never walks nested
// values.
std::string JsonShort(const nlohmann::json& value);

}  // namespace engine
