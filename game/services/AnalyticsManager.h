#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/services/AnalyticsParameter.h"

#include <array>
#include <string>

namespace rookmarch::managers {

// The one place that knows the analytics catalogue: event names, parameter names, their order
// and types. Long-lived, in the loading scene; keeps no state beyond Instance.
class AnalyticsManager : public engine::Behaviour {
public:
    using Parameter = services::AnalyticsParameter;

    static engine::Ref<AnalyticsManager> Instance;

    void Awake() override;
    void OnDestroy() override;

    // "event_win": level_map, time_win (double), time_lose (double), point_map_die_<N> = 1.
    void PushEventWin(int currentLv, float time_win, float time_lose, const std::array<int, 8>& point_die);
    // The "popup_win" pair: {level} then {open, click_video, video_success, click_x}.
    void PushEventPopupWin(int currentlv, int open, int click_video, int video_success, int click_x);
    // "event_gold": level_map, then `param` (in_win, in_video_win, out_upgrade_*).
    void PushEventGold(int currentlv, const Parameter& param);
    // "event_open_ads": level_map, then `param` (upgrade_* = 1).
    void PushEventOpenAds(int currentLv, const Parameter& param);
    // "popup_open_chest": level, open, click_video, video_success, video_fail.
    void PushOpenChestEvent(int lv, int open, int click_video, int video_success, int video_fail);
    // User property "level_map" := lv in decimal.
    void PushLevelMapProperty(int lv);

    // "point_map_die_" + N, N the 1-based position of the last flagged module (0 for none).
    static std::string DeathPointParameterName(const std::array<int, 8>& point_die);
};

}  // namespace rookmarch::managers
