#include "engine/prefs/AtomicFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// Linux gives up on link chains at 40 as well.
constexpr int kMaxLinkHops = 40;
// A write tries this many fresh names before it gives up on a directory full of leftovers.
constexpr int kMaxTempAttempts = 100;

std::string SystemError(std::string_view what, const std::filesystem::path& path, int err) {
    return fmt::format("{} '{}': {}", what, path.string(), std::strerror(err));
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes, syncs and closes `fd`; on failure fills `error` naming `path`.
bool FinishFile(int fd, const std::filesystem::path& path, std::string_view contents, std::string& error) {
    bool ok = WriteAll(fd, contents);
    if (!ok) error = SystemError("cannot write", path, errno);
    if (ok && ::fsync(fd) != 0) {
        error = SystemError("cannot sync", path, errno);
        ok = false;
    }
    // close() can report a deferred write error (NFS, quota); it counts as a failed write.
    if (::close(fd) != 0 && ok) {
        error = SystemError("cannot close", path, errno);
        ok = false;
    }
    return ok;
}

// The rename is only durable once the directory entry itself reaches disk.
bool SyncDirectory(const std::filesystem::path& dir, std::string& error, AtomicWriteFault fault) {
    if (fault == AtomicWriteFault::DirectorySyncFails) {
        error = SystemError("cannot sync directory", dir, EIO);
        return false;
    }
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot open directory", dir, errno);
        return false;
    }
    // Some file systems cannot sync a directory (EINVAL); there is nothing more to do on them.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    int err = errno;
    ::close(fd);
    if (!ok) error = SystemError("cannot sync directory", dir, err);
    return ok;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& path) {
    std::filesystem::path dir = path.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

// Opens a temp file beside `target` under a name no one else holds. O_EXCL refuses anything already
// there, a link included, so a leftover never redirects the write.
int CreateTempFile(const std::filesystem::path& target, std::filesystem::path& temp, std::string& error) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
        temp = target;
        temp += fmt::format(".tmp-{}-{}", ::getpid(), counter.fetch_add(1));
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            error = SystemError("cannot create", temp, errno);
            return -1;
        }
    }
    error = SystemError("cannot create a temporary file beside", target, EEXIST);
    return -1;
}

}  // namespace

std::filesystem::path ResolveWriteTarget(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec))) return current;
        std::filesystem::path next = std::filesystem::read_symlink(current, ec);
        if (ec) return current;
        current = next.is_absolute() ? next : DirectoryOf(current) / next;
    }
    return current;
}

bool IsAtomicTempName(const std::filesystem::path& path, std::string_view name) {
    const std::string base = path.filename().string() + ".tmp";
    if (name.substr(0, base.size()) != base) return false;
    std::string_view rest = name.substr(base.size());
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest[0] != '-') return false;
    rest.remove_prefix(1);
    return std::all_of(rest.begin(), rest.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

AtomicWriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view contents,
                                      std::string& error, AtomicWriteFault fault) {
    const std::filesystem::path target = ResolveWriteTarget(path);
    std::filesystem::path temp;
    int fd = CreateTempFile(target, temp, error);
    if (fd < 0) return AtomicWriteResult::Failed;

    // The replaced file keeps its permission bits (a player may have made it private).
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(fd, old.st_mode & 07777);

    if (!FinishFile(fd, temp, contents, error)) {
        ::unlink(temp.c_str());
        return AtomicWriteResult::Failed;
    }

    if (fault == AtomicWriteFault::CrashBeforeRename) return AtomicWriteResult::Written;

    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = SystemError("cannot replace", target, errno);
        ::unlink(temp.c_str());
        return AtomicWriteResult::Failed;
    }
    return SyncDirectory(DirectoryOf(target), error, fault) ? AtomicWriteResult::Written
                                                            : AtomicWriteResult::WrittenUnsynced;
}

bool WriteNewFile(const std::filesystem::path& path, std::string_view contents, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = SystemError("cannot create", path, errno);
        return false;
    }
    if (!FinishFile(fd, path, contents, error)) {
        ::unlink(path.c_str());
        return false;
    }
    std::string ignored;
    SyncDirectory(DirectoryOf(path), ignored, AtomicWriteFault::None);
    return true;
}

int RemoveStaleAtomicTemps(const std::filesystem::path& path) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(DirectoryOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsAtomicTempName(path, it->path().filename().string())) continue;
        std::error_code statError;
        if (it->symlink_status(statError).type() != std::filesystem::file_type::regular) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace engine
