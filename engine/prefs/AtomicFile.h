#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Faults a write can be made to meet on purpose, so tests can play out what the test machine
// cannot cause: a crash mid-write, a directory that refuses to sync.
enum class AtomicWriteFault {
    None,               // the full write: temp file, fsync, rename, fsync of the directory
    CrashBeforeRename,  // leave the fsynced temp file behind and return as if the process died
    DirectorySyncFails, // everything happens, then the directory sync reports EIO
};

enum class AtomicWriteResult {
    Failed,           // nothing changed on disk; `error` says why
    Written,          // the new contents are in place and synced
    WrittenUnsynced,  // the new contents are in place, but the directory sync failed, so the
                      // rename may not survive a power cut; `error` says why
};

// Where a write of `path` really lands: symbolic links are followed to the file they name (which
// need not exist yet). A link chain too long or looping ends at the last link reached.
std::filesystem::path ResolveWriteTarget(const std::filesystem::path& path);

// True for the name of a temporary file a write of `path` goes through ("<name>.tmp-<id>"), and for
// the single "<name>.tmp" earlier builds used.
bool IsAtomicTempName(const std::filesystem::path& path, std::string_view name);

// Replaces the file `path` names (through links, see ResolveWriteTarget) with `contents`, so that
// a crash or power loss leaves either the old file or the new one, never a mix. The temporary file
// is created exclusively under a fresh name beside the target, so nothing already there is written
// through; the replaced file keeps its permission bits. On failure the temp file is removed and
// the old file is left untouched.
AtomicWriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view contents,
                                      std::string& error, AtomicWriteFault fault = AtomicWriteFault::None);

// Creates `path` with `contents` and syncs it; fails (EEXIST among others) rather than touch anything
// already there, a link included.
bool WriteNewFile(const std::filesystem::path& path, std::string_view contents, std::string& error);

// Removes the regular files left by writes of `path` that died before their rename. Returns how
// many were removed; links and directories of such names are left alone.
int RemoveStaleAtomicTemps(const std::filesystem::path& path);

}  // namespace engine
