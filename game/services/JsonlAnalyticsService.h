#pragma once

#include "game/services/IAnalyticsService.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace rookmarch::services {

// The built-in analytics sink: appends one JSON line per event and per user property change to
// analytics.jsonl in the data directory, written at once so a crash loses nothing reported, and
// whole or not at all (a line torn by an earlier failure is closed before the next one):
//   {"event":"event_gold","params":[{"name":"level_map","type":"int","value":3},...],"time":"2024-05-01T10:00:00.123Z"}
//   {"user_property":"level_map","value":"3","time":"2024-05-01T10:00:00.123Z"}
// Parameters keep their order; "type" is "int" (64-bit integer) or "double".
class JsonlAnalyticsService final : public IAnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // An empty directory keeps no file (a data directory was never chosen); that is said once.
    explicit JsonlAnalyticsService(std::filesystem::path directory);
    ~JsonlAnalyticsService() override;

    JsonlAnalyticsService(const JsonlAnalyticsService&) = delete;
    JsonlAnalyticsService& operator=(const JsonlAnalyticsService&) = delete;

    // Checks on a worker thread that the file can be appended to (on the main loop at the start of
    // the next frame, in a build without worker threads).
    void CheckDependencies(std::function<void(bool ok)> done) override;
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;

    const std::filesystem::path& FilePath() const { return path_; }

private:
    void AppendLine(const std::string& line);
    bool CanAppend() const;

    std::filesystem::path path_;
    std::mutex mutex_;
    std::thread check_;
    bool warned_ = false;
};

// Wall-clock time as ISO 8601 UTC with milliseconds.
std::string AnalyticsTimestamp();

}  // namespace rookmarch::services
