#pragma once

#include "engine/core/EngineSystem.h"
#include "game/bot/AutoplayBot.h"
#include "game/bot/RunObserver.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace rookmarch::services {
class AdScreen;
}

namespace rookmarch::bot {

// --autoplay N and --replay: reports every run as one JSON line on `out`; with a bot, plays
// until N runs are reported and then asks the engine to quit. Exit status 3 if a run got stuck.
// With triesPerLevel (--autoplay-tries, a balance session) a level lost that many times in a row
// is left for the next row of the level table, as --level plays one; once the last row is left
// so, the session is over.
class AutoplaySession final : public engine::EngineSystem {
public:
    // runs 0: no bot (a replay or a person plays); the lines are still printed.
    // triesPerLevel 0: a level is played until it is won.
    AutoplaySession(int runs, std::function<services::AdScreen*()> adScreen, std::FILE* out, int triesPerLevel = 0);

    const char* SystemName() const override { return "autoplay"; }
    void Input() override;
    void EndFrame() override;

    // The app is closing: a finished run still on screen is reported.
    void Finish();
    int ExitCode() const { return observer_.anyStuck() ? 3 : 0; }
    int runsReported() const { return observer_.runsReported(); }
    RunObserver& observer() { return observer_; }

private:
    void CountTry(const RunLine& line);
    void MoveOn();

    int runs_;
    int triesPerLevel_;
    int triedLevel_ = -1;  // the level of the losses counted
    int losses_ = 0;       // its losses in a row
    bool moveOn_ = false;  // the level is given up: the next row at the end of this frame
    std::FILE* out_;
    RunObserver observer_;
    std::unique_ptr<AutoplayBot> bot_;
};

}  // namespace rookmarch::bot
