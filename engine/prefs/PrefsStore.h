#pragma once

#include "engine/prefs/AtomicFile.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// Int and string values by key, kept in one file "prefs.json" in a data directory.
//
// File format (version 1), one typed entry per key:
//   {
//     "version": 1,
//     "values": {
//       "SOUND":     { "int": 1 },
//       "USER_DATA": { "string": "{\"level\":3}" }
//     }
//   }
// A key holds one value: SetInt over a string key replaces it with an int, and GetInt on a string
// key answers the default (and the other way round).
//
// Every write goes straight to disk, whole and atomically. When a write fails (disk full, read-only
// directory) it is logged as an error and returns false; the previous file stays as it was and the
// new value is still kept in memory, so the running game behaves the same until the next
// successful write carries it to disk.
//
// A file that cannot be read or understood is moved aside to "prefs.json.corrupt-<time>" (never
// deleted), a warning names that path, and the store starts empty.
//
// Main thread only, like all game logic.
class PrefsStore {
public:
    static constexpr const char* kFileName = "prefs.json";
    static constexpr int kFormatVersion = 1;

    // A store that lives in memory only and never touches disk (tools, tests of game code).
    PrefsStore() = default;
    // Opens (or starts) `directory`/prefs.json. The directory must exist.
    explicit PrefsStore(const std::filesystem::path& directory);

    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;
    PrefsStore(PrefsStore&&) = default;
    PrefsStore& operator=(PrefsStore&&) = default;

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Each returns true once the change is on disk (or, in memory-only mode, once it is made).
    bool SetInt(std::string_view key, int value);
    // Values must be valid UTF-8 (the file is JSON); anything else is refused and logged.
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Every write already saves; kept so callers used to an explicit save need not change.
    bool Save() { return true; }

    bool IsPersistent() const { return !path_.empty(); }
    // Empty in memory-only mode.
    const std::filesystem::path& FilePath() const { return path_; }
    // Where an unreadable file was moved when this store opened; empty when nothing was moved.
    const std::filesystem::path& MovedAsidePath() const { return movedAside_; }

    // Tests only: cut the next writes short at this point, as if the process died there.
    void SetWriteStopForTest(AtomicWriteStop stop) { writeStop_ = stop; }

private:
    using Value = std::variant<int, std::string>;

    void Load();
    void MoveAside(const std::string& reason);
    bool Write();

    std::filesystem::path path_;
    std::filesystem::path movedAside_;
    std::map<std::string, Value, std::less<>> values_;
    // Set when an unreadable file could not be moved away: writing would destroy it.
    bool readOnly_ = false;
    AtomicWriteStop writeStop_ = AtomicWriteStop::None;
};

}  // namespace engine
