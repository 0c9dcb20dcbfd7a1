#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Reads a whole file into `out` without throwing. Anything but a regular file (a directory, a
// device, a pipe that would block) and any read error is refused: false, `out` left alone and
// `error` saying what happened, naming the file ("cannot open F: ...", "F is a directory, not a
// file", "cannot read F: ..."). Every asset reader goes through here, so a path that names a
// folder is a clear message rather than an exception from the stream library.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& error);

}  // namespace engine
