#pragma once

#include "game/services/IAnalyticsService.h"

#include <functional>
#include <string_view>
#include <vector>

namespace support {

// Silently takes every analytics event: for a test or benchmark that does not look at them and
// must not write analytics.jsonl.
class NoAnalytics final : public rookmarch::services::IAnalyticsService {
public:
    void CheckDependencies(std::function<void(bool)> done) override {
        if (done) done(true);
    }
    void LogEvent(std::string_view, const std::vector<rookmarch::services::AnalyticsParameter>&) override {}
    void SetUserProperty(std::string_view, std::string_view) override {}
};

}  // namespace support
