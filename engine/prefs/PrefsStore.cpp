/*
 * Loads the preferences once when a store opens, keeps them in a map in memory, and rewrites the
 * whole file on each change. Load tells apart four outcomes of reading the path; damaged text goes
 * through LoadText, which puts the original aside before Write may replace it. noSaveReason_ joins
 * the two halves: once loading sets it, Write refuses for the rest of the session, while getters
 * and setters go on working on values_. Setters change values_ first and then return what Write
 * returns, so false can mean that a change is in memory but not on disk.
 */
#include "engine/prefs/PrefsStore.h"

#include "engine/prefs/PersistentStorage.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// Fixed width, 16 characters without colons or spaces, so it can be part of a file name, and names
// sort by time.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return buf;
}

// The file is JSON, which carries only UTF-8; refusing bad text here keeps every later save working.
bool IsValidUtf8(std::string_view text, std::string_view what) {
    // The dumped text is thrown away; only the check counts. dump() in its default strict mode
    // throws type_error on a malformed byte sequence.
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        Log::Error("prefs: {} is not valid UTF-8 text; not stored", what);
        return false;
    }
}

// `text` is filled only for Read; a failure halfway through drops what had been read.
struct FileRead {
    enum class Kind { Missing, NotRegular, Failed, Read };
    Kind kind = Kind::Missing;
    std::string text;
    int error = 0;  // errno, for Failed
};

// Reads the whole file, through links. Something that is there but cannot be read is Failed, never
// Missing: the caller must not take it for a first start.
FileRead ReadWholeFile(const std::filesystem::path& path) {
    using Kind = FileRead::Kind;
    // stat follows links, so a link whose target is gone gives ENOENT and counts as Missing; Load
    // notices that case by comparing the resolved target with the path.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return {Kind::Missing, {}, 0};
        // A loop of links names no file at all. As NotRegular it gets moved aside, which works
        // because rename acts on the link itself.
        if (errno == ELOOP) return {Kind::NotRegular, {}, 0};
        return {Kind::Failed, {}, errno};
    }
    // Never open a FIFO or a device: that could block or do something.
    if (!S_ISREG(st.st_mode)) return {Kind::NotRegular, {}, 0};
    // O_NONBLOCK still matters after the check above: the path could become a FIFO between stat
    // and open, and a plain open would then wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {Kind::Failed, {}, errno};
    FileRead read{Kind::Read, {}, 0};
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            read.text.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // errno is saved here, before close() can change it. EINTR matches no branch and
            // simply reads again.
            read = {Kind::Failed, {}, errno};
            break;
        }
    }
    ::close(fd);
    return read;
}

// Never overwrite an earlier casualty: two bad starts within a second get distinct names.
std::filesystem::path FreeCorruptPath(const std::filesystem::path& file) {
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path path = base;
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link counts as a taken name. The
    // names tried are base, base-1, base-2 and so on.
    for (int n = 1; std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found; ++n)
        path = base + "-" + std::to_string(n);
    return path;
}

std::string JoinQuoted(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& key : keys) {
        if (!out.empty()) out += ", ";
        // Dumping as JSON adds the quotes and escapes control characters, so a strange key cannot
        // break up the log line. The replace handler substitutes malformed bytes where the default
        // would throw.
        out += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return out;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += "; ";
        out += part;
    }
    return out;
}

}  // namespace

// Opening can already change the disk: Load may remove leftovers, rename the file, or copy and
// rewrite it.
PrefsStore::PrefsStore(const std::filesystem::path& directory) : path_(directory / kFileName) { Load(); }

void PrefsStore::Load() {
    // A temp file only exists when a write died before its rename; prefs.json still holds the
    // last complete write, so the leftover is dropped.
    const std::filesystem::path target = ResolveWriteTarget(path_);
    int stale = RemoveStaleAtomicTemps(path_);
    if (target != path_) stale += RemoveStaleAtomicTemps(target);
    if (stale > 0) Log::Info("prefs: removed {} unfinished write(s) of '{}'", stale, target.string());

    FileRead read = ReadWholeFile(path_);
    switch (read.kind) {
        case FileRead::Kind::Missing:
            // A plain first start is silent; only a dangling link is worth a warning.
            // noSaveReason_ stays empty, so the first change may write.
            if (target != path_)
                Log::Warn("prefs: '{}' links to '{}', which does not exist; starting with empty prefs, and the "
                          "first change creates it",
                          path_.string(), target.string());
            return;
        case FileRead::Kind::NotRegular:
            MoveAside("not a regular file");
            return;
        case FileRead::Kind::Failed:
            // Not damaged, only out of reach: keep it as it is, and never write over it.
            noSaveReason_ = fmt::format("'{}' could not be read when the game started ({})", path_.string(),
                                        std::strerror(read.error));
            Log::Error("prefs: '{}' cannot be read ({}); the file is not damaged and is left as it is. Starting "
                       "with empty prefs, and this session's changes stay in memory rather than replace it",
                       path_.string(), std::strerror(read.error));
            return;
        case FileRead::Kind::Read:
            LoadText(read.text, target != path_);
            return;
    }
}

// Order matters here: the old text must be safely aside before Write replaces it, since the file
// is otherwise its only copy on disk.
void PrefsStore::LoadText(const std::string& text, bool throughLink) {
    PrefsFileContents contents = ParsePrefsText(text);
    if (contents.IsClean()) {
        values_ = std::move(contents.values);
        return;
    }

    std::string notes = contents.notes.empty() ? std::string() : " (" + Join(contents.notes) + ")";
    if (!contents.fileProblem.empty()) {
        const std::string reason = contents.fileProblem + notes;
        // A link is kept: the copy goes aside and the file it names starts over.
        if (!throughLink) {
            MoveAside(reason);
        } else if (CopyAside(text, reason)) {
            Log::Warn("prefs: '{}' is unreadable ({}); kept a copy at '{}' and starting with empty prefs",
                      path_.string(), reason, movedAside_.string());
            // values_ is still empty, so this replaces the damaged text with an empty set that the
            // next start can parse. Write logs its own failure.
            Write();
        }
        return;
    }

    // Taken over before the copy is tried, so the readable entries are in use even when CopyAside
    // fails and saving is off.
    values_ = std::move(contents.values);
    const std::string reason =
        fmt::format("{} entr{} cannot be read: {}{}", contents.badKeys.size(), contents.badKeys.size() == 1 ? "y" : "ies",
                    Join(contents.badPlaces), notes);
    if (!CopyAside(text, reason)) return;
    // With five entries of which two are bad, this reports "2 entries cannot be read" and "kept
    // the other 3 entries".
    Log::Warn("prefs: '{}': {}. Dropped {}, kept the other {} entr{}; the file as it was is kept at '{}'",
              path_.string(), reason, JoinQuoted(contents.badKeys), values_.size(), values_.size() == 1 ? "y" : "ies",
              movedAside_.string());
    // The file then holds what the game reads, so the next start does not keep another copy.
    Write();
}

// On success nothing is left at path_ and noSaveReason_ stays empty, so the next change creates a
// fresh file. The new name is in the same directory, so the rename does not have to cross file
// systems.
void PrefsStore::MoveAside(const std::string& reason) {
    const std::filesystem::path target = FreeCorruptPath(path_);
    std::error_code ec;
    std::filesystem::rename(path_, target, ec);
    if (ec) {
        noSaveReason_ = fmt::format("'{}' is unreadable and could not be moved aside", path_.string());
        Log::Error("prefs: '{}' is unreadable ({}) and could not be moved aside ({}); starting with empty prefs "
                   "and saving nothing this session so the file is kept",
                   path_.string(), reason, ec.message());
        return;
    }
    movedAside_ = target;
    Log::Warn("prefs: '{}' is unreadable ({}); moved it to '{}' and starting with empty prefs", path_.string(), reason,
              target.string());
}

// Writes the text already in memory instead of reading the file again, so the copy is exactly what
// was parsed. Through a link, the copy lands beside the link, not beside the file it names. A
// false return has already logged the error and turned saving off.
bool PrefsStore::CopyAside(const std::string& text, const std::string& reason) {
    const std::filesystem::path target = FreeCorruptPath(path_);
    std::string error;
    if (WriteNewFile(target, text, error)) {
        movedAside_ = target;
        return true;
    }
    noSaveReason_ = fmt::format("'{}' could not be kept aside when parts of it proved unreadable", path_.string());
    Log::Error("prefs: '{}' is unreadable in part or whole ({}) and could not be copied aside ({}); using what "
               "could be read, and saving nothing this session so the file is kept",
               path_.string(), reason, error);
    return false;
}

// Callers update values_ first; nothing here rolls that back.
bool PrefsStore::Write() {
    if (!IsPersistent()) return true;
    if (!noSaveReason_.empty()) {
        // One clear line per session; the player already knows after the first.
        if (refusalLogged_) {
            Log::Debug("prefs: change kept in memory only: {}", noSaveReason_);
        } else {
            Log::Error("prefs: change not saved, nor any other this session: {}. The changes stay in memory",
                       noSaveReason_);
            refusalLogged_ = true;
        }
        return false;
    }

    std::string error;
    // The whole map is written each time, so a success also carries any earlier change that failed
    // to save.
    switch (WriteFileAtomically(path_, FormatPrefsText(values_), error, writeFault_)) {
        // noSaveReason_ is not set: a full disk may clear up, so the next change tries again.
        case AtomicWriteResult::Failed:
            Log::Error("prefs: change not saved, previous file kept: {}", error);
            return false;
        case AtomicWriteResult::Written:
            FlushPersistentStorage();
            return true;
        case AtomicWriteResult::WrittenUnsynced:
            FlushPersistentStorage();
            // The new file is in place; only its survival of a power cut is in doubt.
            if (unsyncedLogged_) {
                Log::Debug("prefs: change saved, not confirmed durable: {}", error);
            } else {
                Log::Warn("prefs: change saved to '{}', but it may not survive a power cut: {}", path_.string(), error);
                unsyncedLogged_ = true;
            }
            return true;
    }
    return false;
}

// True for either type, so a key can exist while GetInt still answers the default. The map's
// transparent comparator lets the lookup use the view without building a string.
bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* i = std::get_if<int>(&it->second);
    return i ? *i : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string(defaultValue);
}

bool PrefsStore::SetInt(std::string_view key, int value) {
    if (!IsValidUtf8(key, "key")) return false;
    // Replaces the whole variant, so a string held under this key is gone. An equal value is still
    // written to disk.
    values_.insert_or_assign(std::string(key), value);
    return Write();
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
    // The key is checked first, so the message about the value only ever quotes a key that is
    // valid text.
    if (!IsValidUtf8(key, "key") || !IsValidUtf8(value, fmt::format("value of '{}'", key))) return false;
    values_.insert_or_assign(std::string(key), std::string(value));
    return Write();
}

bool PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // An absent key counts as success without a write, so this path does not retry an earlier
    // failed save.
    if (it == values_.end()) return true;
    values_.erase(it);
    return Write();
}

// Leaves a file with no entries rather than removing it, and writes even when the map was already
// empty.
bool PrefsStore::DeleteAll() {
    values_.clear();
    return Write();
}

}  // namespace engine
