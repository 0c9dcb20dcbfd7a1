#include "engine/prefs/AtomicFile.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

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

// The rename is only durable once the directory entry itself reaches disk.
bool SyncDirectory(const std::filesystem::path& dir, std::string& error) {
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

}  // namespace

std::filesystem::path AtomicTempPath(const std::filesystem::path& path) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    return temp;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string& error,
                         AtomicWriteStop stop) {
    const std::filesystem::path temp = AtomicTempPath(path);
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = SystemError("cannot create", temp, errno);
        return false;
    }
    bool ok = WriteAll(fd, contents);
    if (!ok) error = SystemError("cannot write", temp, errno);
    if (ok && ::fsync(fd) != 0) {
        error = SystemError("cannot sync", temp, errno);
        ok = false;
    }
    // close() can report a deferred write error (NFS, quota); it counts as a failed write.
    if (::close(fd) != 0 && ok) {
        error = SystemError("cannot close", temp, errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }

    if (stop == AtomicWriteStop::BeforeRename) return true;

    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = SystemError("cannot replace", path, errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The new file is in place; a failed directory sync only weakens durability, so it is still reported.
    return SyncDirectory(dir, error);
}

}  // namespace engine
