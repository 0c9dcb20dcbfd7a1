/*
 * Turns level results, popup counts and gold or ad actions into named analytics events and passes
 * them straight to the current analytics service. Nothing is queued or remembered here, so a
 * call's arguments are all that its events contain. The first instance to wake registers itself
 * for callers and stays registered until it is destroyed.
 */
#include "game/services/AnalyticsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/services/IAnalyticsService.h"

#include <fmt/format.h>

#include <vector>

namespace rookmarch::managers {

engine::Ref<AnalyticsManager> AnalyticsManager::Instance;

namespace {
using services::AnalyticsParameter;
// Looked up on every call and not cached, because Install or Reset can replace the service and
// leave a kept reference dangling.
services::IAnalyticsService& Service() { return services::AnalyticsService::Get(); }
}  // namespace

void AnalyticsManager::Awake() {
    // A later duplicate leaves the registration alone, yet it too is kept across scene loads
    // below.
    if (!Instance) Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    // Nothing waits for the check and its answer changes nothing: events reported before it
    // finishes are handed over all the same.
    Service().CheckDependencies([](bool) {});
}

void AnalyticsManager::OnDestroy() {
    // Without this test, destroying a duplicate would unregister the instance still in use.
    if (Instance == this) Instance.Reset();
}

std::string AnalyticsManager::DeathPointParameterName(const std::array<int, 8>& point_die) {
    int n = 0;
    // The scan runs to the end without stopping, so a later flag overrides an earlier one:
    // {1,0,1,0,0,0,0,0} sets n to 1, then 3, giving "point_map_die_3". Zero and negative entries
    // count as unflagged.
    for (int i = 0; i < static_cast<int>(point_die.size()); ++i)
        if (point_die[static_cast<size_t>(i)] > 0) n = i + 1;
    return fmt::format("point_map_die_{}", n);
}

void AnalyticsManager::PushEventWin(int currentLv, float time_win, float time_lose,
                                    const std::array<int, 8>& point_die) {
    // The death position travels in the last parameter's name, and its value is a constant 1.
    Service().LogEvent("event_win", {AnalyticsParameter::Int("level_map", currentLv),
                                     AnalyticsParameter::Double("time_win", static_cast<double>(time_win)),
                                     AnalyticsParameter::Double("time_lose", static_cast<double>(time_lose)),
                                     AnalyticsParameter::Int(DeathPointParameterName(point_die), 1)});
}

void AnalyticsManager::PushEventPopupWin(int currentlv, int open, int click_video, int video_success, int click_x) {
    // Two events share one name, and only this first one carries the level, so their order is what
    // links the counts to it.
    Service().LogEvent("popup_win", {AnalyticsParameter::Int("level", currentlv)});
    Service().LogEvent("popup_win", {AnalyticsParameter::Int("open", open),
                                     AnalyticsParameter::Int("click_video", click_video),
                                     AnalyticsParameter::Int("video_success", video_success),
                                     AnalyticsParameter::Int("click_x", click_x)});
}

void AnalyticsManager::PushEventGold(int currentlv, const Parameter& param) {
    Service().LogEvent("event_gold", {AnalyticsParameter::Int("level_map", currentlv), param});
}

void AnalyticsManager::PushEventOpenAds(int currentLv, const Parameter& param) {
    Service().LogEvent("event_open_ads", {AnalyticsParameter::Int("level_map", currentLv), param});
}

void AnalyticsManager::PushOpenChestEvent(int lv, int open, int click_video, int video_success, int video_fail) {
    Service().LogEvent("popup_open_chest", {AnalyticsParameter::Int("level", lv), AnalyticsParameter::Int("open", open),
                                            AnalyticsParameter::Int("click_video", click_video),
                                            AnalyticsParameter::Int("video_success", video_success),
                                            AnalyticsParameter::Int("video_fail", video_fail)});
}

void AnalyticsManager::PushLevelMapProperty(int lv) { Service().SetUserProperty("level_map", std::to_string(lv)); }

}  // namespace rookmarch::managers

ENGINE_REGISTER_COMPONENT(rookmarch::managers::AnalyticsManager, "rookmarch.managers.AnalyticsManager",
                          engine::Behaviour) {}
