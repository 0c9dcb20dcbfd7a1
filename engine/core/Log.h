#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

// Process-wide log. Messages below the level are dropped; a sink replaces stderr (tests capture with it).
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void SetLevel(LogLevel level);
    static LogLevel Level();
    static bool ParseLevel(std::string_view text, LogLevel& out);
    // Returns the previous sink; an empty sink restores stderr.
    static Sink SetSink(Sink sink);
    static void Write(LogLevel level, std::string_view message);

    template <typename... Args>
    static void Debug(fmt::format_string<Args...> f, Args&&... args) { Emit(LogLevel::Debug, f, std::forward<Args>(args)...); }
    template <typename... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) { Emit(LogLevel::Info, f, std::forward<Args>(args)...); }
    template <typename... Args>
    static void Warn(fmt::format_string<Args...> f, Args&&... args) { Emit(LogLevel::Warn, f, std::forward<Args>(args)...); }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) { Emit(LogLevel::Error, f, std::forward<Args>(args)...); }

private:
    template <typename... Args>
    static void Emit(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
        if (level < Level()) return;
        Write(level, fmt::format(f, std::forward<Args>(args)...));
    }
};

// Captures log lines for the lifetime of the object; restores the previous sink after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    int Count(std::string_view needle) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    Log::Sink previous_;
    LogLevel previousLevel_;
};

}  // namespace engine
