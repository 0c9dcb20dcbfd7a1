#pragma once

#include "game/services/AnalyticsParameter.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rookmarch::services {

// An analytics platform: named events with ordered parameters, text user properties, and a
// dependency check that completes on the service's own thread. Calls come from the main thread.
class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;

    // Starts the check and returns at once; `done(ok)` runs later on a service thread.
    virtual void CheckDependencies(std::function<void(bool ok)> done) = 0;
    virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
};

// The process-wide service the analytics facade reports to.
class AnalyticsService {
public:
    // The installed service; on first use without one, the built-in JSONL sink on the prefs
    // store's data directory.
    static IAnalyticsService& Get();
    static void Install(std::shared_ptr<IAnalyticsService> service);
    // Back to nothing installed (tests).
    static void Reset();
};

}  // namespace rookmarch::services
