/*
 * Opens the path, refuses what is not a regular file, then reads it in chunks into a local string
 * that replaces `out` only on success.
 */
#include "engine/core/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

}  // namespace

bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    // Non-blocking, so a named pipe cannot hang the game before it is refused below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    // Created only after open succeeded, so every later return closes a valid descriptor once.
    const FileCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "cannot read " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = file.string() + " is a directory, not a file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = file.string() + " is not a regular file";
        return false;
    }
    std::string bytes;
    // The size is only a reservation; the loop runs until read returns 0, so a file that grew
    // meanwhile is still read to its end.
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came, so it is tried again.
            if (errno == EINTR) continue;
            error = "cannot read " + file.string() + ": " + std::strerror(errno);
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    out = std::move(bytes);
    return true;
}

}  // namespace engine
