#pragma once

#include "game/bot/RunLine.h"

#include <cstdint>
#include <functional>

namespace rookmarch::managers {
class GameplayManager;
}

namespace rookmarch::bot {

// Watches the game, never touching it, and reports each run as it leaves its scene: the level,
// how it ended, what the end-of-run screen paid, the crowd's size, the record afterwards. A run
// whose game state stands still for stuckSeconds of game time is reported as "stuck" at once.
// Both the bot and a replay use it, so a replay prints the lines the recorded session printed.
class RunObserver {
public:
    struct Settings {
        float stuckSeconds = 120.0f;
    };
    using LineSink = std::function<void(const RunLine&)>;

    RunObserver(Settings settings, LineSink sink);

    // Once per frame, after the frame's work.
    void EndFrame();
    // The app is closing: a run that ended but whose scene is still up is reported now.
    void Finish();

    // The chest screen is up (so the end-of-run screen has paid); set by whoever knows the screens.
    void SetChestOpenQuery(std::function<bool()> query) { chestOpen_ = std::move(query); }

    int runsReported() const { return runs_; }
    bool anyStuck() const { return stuckRuns_ > 0; }
    // True once after a run was reported stuck, for the one who recovers from it.
    bool TakeStuck();
    // The run being watched has ended (EndGame) and waits for its screens.
    bool runEnded() const { return tracking_ && ended_; }
    bool tracking() const { return tracking_; }
    // The line of the run being watched, as far as it goes.
    const RunLine& current() const { return line_; }
    bool currentWon() const { return ended_ && win_; }

private:
    void Begin(managers::GameplayManager& gm);
    void Report(const char* result);
    uint64_t Signature(const managers::GameplayManager* gm) const;

    Settings settings_;
    LineSink sink_;
    std::function<bool()> chestOpen_;

    int runs_ = 0;
    int stuckRuns_ = 0;
    bool stuckPending_ = false;

    bool tracking_ = false;
    int managerId_ = 0;      // instance id of the watched run's gameplay manager
    int ignoredManager_ = 0; // a manager whose run was already reported (stuck)
    RunLine line_;
    bool ended_ = false;
    bool win_ = false;
    bool paid_ = false;      // the end-of-run payment is known
    int goldAtEnd_ = 0;

    uint64_t signature_ = 0;
    double stillFor_ = 0.0;
    double idleFor_ = 0.0;  // frames with no gameplay scene to watch
};

}  // namespace rookmarch::bot
