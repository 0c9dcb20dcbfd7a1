/*
 * Builds an exception whose text leads from the file to the problem, as in "a.json:3:7: at x:
 * bad", leaving out a position without a line and an empty place.
 */
#include "engine/core/DataError.h"

#include <fmt/format.h>

namespace engine {

// The base is built first, so Compose reads the strings before they are moved.
DataError::DataError(std::string file, std::string place, std::string what, int line, int column)
    : std::runtime_error(Compose(file, place, what, line, column)),
      file_(std::move(file)), place_(std::move(place)), problem_(std::move(what)), line_(line), column_(column) {}

std::string DataError::Compose(const std::string& file, const std::string& place, const std::string& what,
                               int line, int column) {
    std::string s = file.empty() ? std::string("<memory>") : file;
    if (line > 0) s += fmt::format(":{}:{}", line, column);
    if (!place.empty()) s += fmt::format(": at {}", place);
    s += ": " + what;
    return s;
}

}  // namespace engine
