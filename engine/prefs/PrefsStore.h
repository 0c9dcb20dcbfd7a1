#pragma once

#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/PrefsFormat.h"

#include <filesystem>
#include <string>
#include <string_view>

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
// successful write carries it to disk. A prefs.json that is a symbolic link is read through the link
// and written over the file it names; the link stays.
//
// Bad files: nothing a player had is deleted, and a guess never overwrites it.
//   - Bad syntax, a wrong top level or another version: the file is moved aside to
//     "prefs.json.corrupt-<UTC time>" (copied there when prefs.json is a link), a warning names both
//     paths, and the store starts empty.
//   - Some entries unreadable (unknown kind, an int beyond 32 bits, a number beyond any range): the
//     other entries are kept, the file as it was is copied aside the same way, a warning names the
//     bad keys, and prefs.json is rewritten with the readable entries.
//   - A file that cannot be read at all (no permission, an I/O error) is not damaged: it is left
//     where it is and never written over. The store starts empty, changes live in memory for the
//     session, and the first refused save says why.
// A file that cannot be kept aside is treated like the unreadable one: nothing is saved over it.
//
// Main thread only, like all game logic.
class PrefsStore {
public:
    static constexpr const char* kFileName = "prefs.json";
    static constexpr int kFormatVersion = kPrefsFormatVersion;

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

    // Each returns true once the change is in the file (or, in memory-only mode, once it is made), even
    // when the system could not confirm it survives a power cut (logged once).
    bool SetInt(std::string_view key, int value);
    // Values must be valid UTF-8 (the file is JSON); anything else is refused and logged.
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    bool IsPersistent() const { return !path_.empty(); }
    // Empty in memory-only mode.
    const std::filesystem::path& FilePath() const { return path_; }
    // Where the file's text was kept aside when this store opened; empty when nothing was.
    const std::filesystem::path& MovedAsidePath() const { return movedAside_; }

    // False when this session's changes stay in memory because the file must not be written over.
    bool SavesToDisk() const { return IsPersistent() && noSaveReason_.empty(); }

    // Tests only: make the next writes meet this fault.
    void SetWriteFaultForTest(AtomicWriteFault fault) { writeFault_ = fault; }

private:
    void Load();
    void LoadText(const std::string& text, bool throughLink);
    void MoveAside(const std::string& reason);
    bool CopyAside(const std::string& text, const std::string& reason);
    bool Write();

    std::filesystem::path path_;
    std::filesystem::path movedAside_;
    PrefsValues values_;
    // Why nothing may be written this session (the file on disk could not be read or kept aside);
    // empty while saving is allowed.
    std::string noSaveReason_;
    bool refusalLogged_ = false;
    bool unsyncedLogged_ = false;
    AtomicWriteFault writeFault_ = AtomicWriteFault::None;
};

}  // namespace engine
