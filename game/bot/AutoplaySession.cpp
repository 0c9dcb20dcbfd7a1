#include "game/bot/AutoplaySession.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/bot/ScreenButtons.h"
#include "game/data/DataManager.h"

namespace rookmarch::bot {

namespace {
// The key chest is up: its boxes or its way out show.
bool ChestOpen() {
    return ScreenButtons::Find("OnClick_Close") || ScreenButtons::Find("OnClick_GetKeys") || ScreenButtons::Find("Open");
}
}  // namespace

AutoplaySession::AutoplaySession(int runs, std::function<services::AdScreen*()> adScreen, std::FILE* out,
                                 int triesPerLevel)
    : runs_(runs), triesPerLevel_(triesPerLevel), out_(out), observer_(RunObserver::Settings{}, [this](const RunLine& line) {
          CountTry(line);
          if (!out_) return;
          std::fprintf(out_, "%s\n", line.ToJson().c_str());
          std::fflush(out_);
      }) {
    observer_.SetChestOpenQuery(ChestOpen);
    if (runs_ > 0) bot_ = std::make_unique<AutoplayBot>(observer_, std::move(adScreen));
}

void AutoplaySession::Input() {
    if (bot_) bot_->Input();
}

void AutoplaySession::CountTry(const RunLine& line) {
    // Bonus levels cannot be lost and are not tries of a level.
    if (triesPerLevel_ <= 0 || line.scene != "gameplay") return;
    if (line.result == "win") {
        losses_ = 0;
        return;
    }
    if (line.level != triedLevel_) {
        triedLevel_ = line.level;
        losses_ = 0;
    }
    if (++losses_ >= triesPerLevel_) moveOn_ = true;
}

void AutoplaySession::MoveOn() {
    moveOn_ = false;
    losses_ = 0;
    managers::DataManager* data = managers::DataManager::Instance.Get();
    const int next = triedLevel_ + 1;
    if (!data || next >= static_cast<int>(data->rawLevels().size())) {
        engine::Engine::Get().Quit();
        return;
    }
    engine::Log::Info("autoplay: level {} lost {} times; on to level {}", triedLevel_, triesPerLevel_, next);
    data->PlayLevelRow(next);
    // The scene up now was built for the level given up: it starts over on the next row.
    engine::Engine::Get().scenes().LoadScene(1);
}

void AutoplaySession::EndFrame() {
    observer_.EndFrame();
    if (moveOn_) MoveOn();
    if (runs_ > 0 && observer_.runsReported() >= runs_) engine::Engine::Get().Quit();
}

void AutoplaySession::Finish() { observer_.Finish(); }

}  // namespace rookmarch::bot
