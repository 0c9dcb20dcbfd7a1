#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Where a write may be cut short on purpose, so tests can play out a crash mid-write.
enum class AtomicWriteStop {
    None,          // the full write: temp file, fsync, rename, fsync of the directory
    BeforeRename,  // leave the fsynced temp file behind and return as if the process died
};

// The temporary file a write of `path` goes through: "<path>.tmp" in the same directory,
// so the final rename never crosses file systems.
std::filesystem::path AtomicTempPath(const std::filesystem::path& path);

// Replaces `path` with `contents` so that a crash or power loss leaves either the old file or the
// new one, never a mix. On failure returns false, fills `error` (names the file and the system
// error), removes the temp file and leaves the old file untouched.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string& error,
                         AtomicWriteStop stop = AtomicWriteStop::None);

}  // namespace engine
