#include "game/services/JsonlAnalyticsService.h"

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/WorkerThreads.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <fstream>

namespace rookmarch::services {

std::string AnalyticsTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&secs, &utc);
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
    if (check_.joinable()) check_.join();
}

namespace {
bool CanAppendTo(const std::filesystem::path& path) {
    if (path.empty()) return false;
    std::ofstream out(path, std::ios::app | std::ios::binary);
    return static_cast<bool>(out);
}
}  // namespace

bool JsonlAnalyticsService::CanAppend() const { return CanAppendTo(path_); }

void JsonlAnalyticsService::CheckDependencies(std::function<void(bool ok)> done) {
    if constexpr (!engine::kWorkerThreads) {
        // On the main loop, at the start of the next frame, as an answer from the thread would come.
        engine::MainThreadDispatcher::Get().Post([path = path_, done = std::move(done)] {
            const bool ok = CanAppendTo(path);
            if (done) done(ok);
        });
        return;
    }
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
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    out << line << '\n';
    out.flush();
    if (!out && !warned_) {
        warned_ = true;
        engine::Log::Warn("analytics: cannot append to {}; events are not recorded", path_.string());
    }
}

}  // namespace rookmarch::services
