#include "game/services/IAnalyticsService.h"

#include "engine/prefs/Prefs.h"
#include "game/services/JsonlAnalyticsService.h"

namespace rookmarch::services {
namespace {
std::shared_ptr<IAnalyticsService>& Installed() {
    static std::shared_ptr<IAnalyticsService> service;
    return service;
}
}  // namespace

IAnalyticsService& AnalyticsService::Get() {
    std::shared_ptr<IAnalyticsService>& s = Installed();
    if (!s) {
        // The sink sits next to the progress, in the directory the prefs store was opened on.
        const engine::PrefsStore& prefs = engine::Prefs::Instance();
        s = std::make_shared<JsonlAnalyticsService>(prefs.IsPersistent() ? prefs.FilePath().parent_path()
                                                                          : std::filesystem::path());
    }
    return *s;
}

void AnalyticsService::Install(std::shared_ptr<IAnalyticsService> service) { Installed() = std::move(service); }

void AnalyticsService::Reset() { Installed().reset(); }

}  // namespace rookmarch::services
