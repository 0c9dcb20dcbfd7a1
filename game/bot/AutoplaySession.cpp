/*
 * Ties a run observer and an optional bot to the engine's frame steps: the bot acts in Input, the
 * observer looks at the result in EndFrame, and the count of runs it has reported decides when to
 * quit.
 */
#include "game/bot/AutoplaySession.h"

#include "engine/core/Engine.h"
#include "game/bot/ScreenButtons.h"

namespace rookmarch::bot {

namespace {
// The key chest is up: its boxes or its way out show.
bool ChestOpen() {
    return ScreenButtons::Find("OnClick_Close") || ScreenButtons::Find("OnClick_GetKeys") || ScreenButtons::Find("Open");
}
}  // namespace

AutoplaySession::AutoplaySession(int runs, std::function<services::AdScreen*()> adScreen, std::FILE* out)
    : runs_(runs), out_(out), observer_(RunObserver::Settings{}, [this](const RunLine& line) {
          if (!out_) return;
          std::fprintf(out_, "%s\n", line.ToJson().c_str());
          // Flushed per run, so finished lines survive a crash.
          std::fflush(out_);
      }) {
    observer_.SetChestOpenQuery(ChestOpen);
    if (runs_ > 0) bot_ = std::make_unique<AutoplayBot>(observer_, std::move(adScreen));
}

void AutoplaySession::Input() {
    if (bot_) bot_->Input();
}

void AutoplaySession::EndFrame() {
    observer_.EndFrame();
    // With runs_ at 0 the session itself never ends the program.
    if (runs_ > 0 && observer_.runsReported() >= runs_) engine::Engine::Get().Quit();
}

void AutoplaySession::Finish() { observer_.Finish(); }

}  // namespace rookmarch::bot
