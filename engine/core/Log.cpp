/*
 * Filters messages by a process-wide level and hands the rest to one sink, or to stderr when no
 * sink is set. The level is atomic and read without the lock; the mutex guards the sink and keeps
 * lines from different threads apart. LogCapture borrows both settings for its lifetime, so nested
 * captures must end in reverse order.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {
std::atomic<LogLevel> g_level{LogLevel::Info};
std::mutex g_mutex;
Log::Sink g_sink;

const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warning";
        case LogLevel::Error: return "error";
        default: return "";
    }
}
}  // namespace

void Log::SetLevel(LogLevel level) { g_level = level; }
LogLevel Log::Level() { return g_level; }

bool Log::ParseLevel(std::string_view t, LogLevel& out) {
    if (t == "debug") out = LogLevel::Debug;
    else if (t == "info") out = LogLevel::Info;
    else if (t == "warn" || t == "warning") out = LogLevel::Warn;
    else if (t == "error") out = LogLevel::Error;
    else if (t == "off" || t == "none") out = LogLevel::Off;
    else return false;
    // Reached with `out` set; an unknown word returns earlier and leaves `out` as it was.
    return true;
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    Sink prev = std::move(g_sink);
    g_sink = std::move(sink);
    return prev;
}

void Log::Write(LogLevel level, std::string_view message) {
    if (level < g_level.load()) return;
    // Held while the sink runs, so a sink must not log or call SetSink itself: the mutex is not
    // recursive.
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        g_sink(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

LogCapture::LogCapture() : previousLevel_(Log::Level()) {
    Log::SetLevel(LogLevel::Debug);
    // The sink keeps `this`, which is why the destructor has to take it out again.
    previous_ = Log::SetSink([this](LogLevel, std::string_view m) { lines_.emplace_back(m); });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous_));
    Log::SetLevel(previousLevel_);
}

// Counts matching lines, not matches: a line holding the needle twice adds one.
int LogCapture::Count(std::string_view needle) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
