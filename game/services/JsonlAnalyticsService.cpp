/*
 * Turns events and user properties into single JSON lines and appends them to one file, opening
 * and closing it for each line. LogEvent and SetUserProperty build an ordered object, stamp it
 * with the UTC time and pass its text to AppendLine, which holds the lock while the bytes are
 * written. An empty path, fixed at construction, turns recording off and makes the dependency
 * check answer false.
 */
#include "game/services/JsonlAnalyticsService.h"

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/WorkerThreads.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rookmarch::services {
namespace {

// Appends `line` and a newline, whole or not at all. A file that ends inside a line (a write cut
// short by a full disk or a crash) gets its newline first, so the new line stands alone; a write
// cut short here is undone, so the file ends where this line would have begun.
bool AppendWholeLine(const std::filesystem::path& path, const std::string& line, std::string& problem) {
    // Read access is needed for the look at the last byte below; O_APPEND puts each write at the
    // current end.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat st {};
    const off_t start = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    std::string text;
    text.reserve(line.size() + 2);
    char last = '\n';
    // In a 120-byte file this reads byte 119. An empty file or a failed read leaves `last` as a
    // newline, so nothing is added.
    if (start > 0 && ::pread(fd, &last, 1, start - 1) == 1 && last != '\n') text += '\n';
    text += line;
    text += '\n';
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from `done`.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        problem = n < 0 ? std::strerror(errno) : "nothing written";
        // Cutting back to `start` also removes the newline added to close an older torn line.
        if (done > 0 && ::ftruncate(fd, start) != 0) problem += fmt::format("; {} bytes of it stay", done);
        ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

std::string AnalyticsTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&secs, &utc);
    // tm_year counts from 1900 and tm_mon from 0: 124 and 4 give 2024-05.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
}

JsonlAnalyticsService::JsonlAnalyticsService(std::filesystem::path directory) {
    if (directory.empty()) {
        engine::Log::Info("analytics: no data directory, events are not recorded");
        return;
    }
    path_ = std::move(directory) / kFileName;
}

JsonlAnalyticsService::~JsonlAnalyticsService() {
    // The thread uses this object, and destroying a joinable std::thread ends the program.
    if (check_.joinable()) check_.join();
}

namespace {
bool CanAppendTo(const std::filesystem::path& path) {
    if (path.empty()) return false;
    // Append mode creates a missing file and keeps the content of an existing one.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    return static_cast<bool>(out);
}
}  // namespace

bool JsonlAnalyticsService::CanAppend() const { return CanAppendTo(path_); }

void JsonlAnalyticsService::CheckDependencies(std::function<void(bool ok)> done) {
    // The posted task holds its own copy of the path, so it doesn't need this object when it runs.
    if constexpr (!engine::kWorkerThreads) {
        // On the main loop, at the start of the next frame, as an answer from the thread would come.
        engine::MainThreadDispatcher::Get().Post([path = path_, done = std::move(done)] {
            const bool ok = CanAppendTo(path);
            if (done) done(ok);
        });
        return;
    }
    // Assigning over a joinable thread would terminate, so a second check waits for the first.
    // `done` runs on that thread and must not call this method, which would make the thread join
    // itself.
    if (check_.joinable()) check_.join();
    check_ = std::thread([this, done = std::move(done)] {
        const bool ok = CanAppend();
        if (done) done(ok);
    });
}

void JsonlAnalyticsService::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["event"] = name;
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const AnalyticsParameter& p : parameters) {
        nlohmann::ordered_json jp = nlohmann::ordered_json::object();
        jp["name"] = p.name;
        if (p.isInteger()) {
            jp["type"] = "int";
            jp["value"] = p.intValue();
        } else {
            jp["type"] = "double";
            jp["value"] = p.doubleValue();
        }
        params.push_back(std::move(jp));
    }
    line["params"] = std::move(params);
    line["time"] = AnalyticsTimestamp();
    // dump() without an indent escapes newlines inside strings, so a record stays on one line.
    AppendLine(line.dump());
}

void JsonlAnalyticsService::SetUserProperty(std::string_view name, std::string_view value) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["user_property"] = name;
    line["value"] = value;
    line["time"] = AnalyticsTimestamp();
    AppendLine(line.dump());
}

void JsonlAnalyticsService::AppendLine(const std::string& line) {
    if (path_.empty()) return;
    std::lock_guard lock(mutex_);
    std::string problem;
    // Only the first failure is logged, but later lines are still tried.
    if (!AppendWholeLine(path_, line, problem) && !warned_) {
        warned_ = true;
        engine::Log::Warn("analytics: cannot append to {} ({}); events are not recorded", path_.string(), problem);
    }
}

}  // namespace rookmarch::services
