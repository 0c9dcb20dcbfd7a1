/*
 * Turns per-frame readings of the gameplay manager and the user record into one RunLine per run,
 * handed to the sink. EndFrame drives it: it closes a run whose manager is gone, begins one for a
 * new manager, updates the line, then compares a hash of the game state with the last frame's to
 * time a standstill. The line is shared state, filled in over the run and completed by Report,
 * which also stops the tracking. Since a run is known by its manager's instance id, that id is
 * kept after the report.
 */
#include "game/bot/RunObserver.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/characters/Controller.h"
#include "game/data/DataManager.h"
#include "game/gameplay/GameplayManager.h"
#include "game/services/AdsManager.h"

#include <algorithm>
#include <cmath>

namespace rookmarch::bot {

namespace {
using managers::GameplayManager;

const managers::UserData* Record() {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    return data ? &data->userData() : nullptr;
}

// Counts only members active in the hierarchy; a null or deactivated entry still adds to the
// list's size but not here.
int ActiveCount(const std::vector<Stridewell::Controller*>& list) {
    int n = 0;
    for (const Stridewell::Controller* c : list)
        if (c && c->gameObject()->activeInHierarchy()) ++n;
    return n;
}

// The running hash feeds back into each step, so the same values mixed in another order give
// another result.
uint64_t Mix(uint64_t h, int64_t v) {
    h ^= static_cast<uint64_t>(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
}  // namespace

RunObserver::RunObserver(Settings settings, LineSink sink) : settings_(settings), sink_(std::move(sink)) {}

bool RunObserver::TakeStuck() {
    const bool s = stuckPending_;
    stuckPending_ = false;
    return s;
}

void RunObserver::Begin(GameplayManager& gm) {
    tracking_ = true;
    managerId_ = gm.GetInstanceID();
    ended_ = win_ = paid_ = false;
    line_ = RunLine{};
    if (engine::Scene* scene = gm.gameObject()->scene()) line_.scene = scene->name();
    if (const managers::UserData* r = Record()) line_.level = r->CurrentLevel;
    stillFor_ = 0.0;
    signature_ = 0;
}

// Without a seen chest screen, an ended run's reward is the gold gained up to this moment; a run
// that never ended keeps 0.
void RunObserver::Report(const char* result) {
    const managers::UserData* r = Record();
    line_.run = ++runs_;
    line_.result = result;
    if (r) {
        line_.gold = r->Gold;
        line_.keys = r->CurrentKeys;
        line_.upgrades = {r->Attack, r->Defend, r->GoldIncrease};
        if (ended_ && !paid_) line_.reward = r->Gold - goldAtEnd_;
    }
    tracking_ = false;
    if (sink_) sink_(line_);
}

uint64_t RunObserver::Signature(const GameplayManager* gm) const {
    uint64_t h = 1469598103934665603ull;
    h = Mix(h, gm ? gm->GetInstanceID() : 0);
    h = Mix(h, GameplayManager::MainMenu);
    h = Mix(h, GameplayManager::EndGame);
    if (const managers::UserData* r = Record()) {
        h = Mix(h, r->Gold);
        h = Mix(h, r->CurrentKeys);
        h = Mix(h, r->CurrentLevel);
        h = Mix(h, r->CurrentBonusLevel);
        // Packs three levels into one number: 2, 1, 1 gives 2 + 97 + 9973 = 10072.
        h = Mix(h, r->Attack + 97 * r->Defend + 9973 * r->GoldIncrease);
    }
    if (gm) {
        h = Mix(h, static_cast<int64_t>(gm->playersList.size()));
        h = Mix(h, static_cast<int64_t>(gm->enemiesList.size()));
        h = Mix(h, gm->currentPoint());
        // Moving forward is progress: the rearmost runner's metre.
        if (auto z = gm->GetPosZCamera()) h = Mix(h, static_cast<int64_t>(std::floor(*z)));
    }
    // An ad opening or closing counts as progress, but one that stays up does not, so it can still
    // run into the stuck limit.
    if (managers::AdsManager* ads = managers::AdsManager::Instance.Get()) h = Mix(h, ads->IsShowingAd());
    return h;
}

void RunObserver::EndFrame() {
    GameplayManager* gm = GameplayManager::Instance.Get();
    const int id = gm ? gm->GetInstanceID() : 0;

    // The watched run's scene has gone: its line is complete.
    // (One left before it ended has nothing to report.)
    if (tracking_ && id != managerId_) {
        if (ended_)
            Report(win_ ? "win" : "lose");
        else
            tracking_ = false;
    }
    // Comes after the closing step, so a direct change of managers reports the old run and begins
    // the next in the same frame.
    if (!tracking_ && gm && id != managerId_ && id != ignoredManager_) Begin(*gm);
    if (!tracking_) {
        // No run comes at all (a start-up that never reaches a gameplay scene): stuck as well.
        idleFor_ = gm ? 0.0 : idleFor_ + engine::Time::unscaledDeltaTime();
        if (idleFor_ >= settings_.stuckSeconds) {
            idleFor_ = 0.0;
            line_ = RunLine{};
            if (engine::Scene* scene = engine::Engine::Get().scenes().activeScene()) line_.scene = scene->name();
            if (const managers::UserData* r = Record()) line_.level = r->CurrentLevel;
            // Left true by an earlier run, this would make Report work out a reward from that
            // run's gold.
            ended_ = false;
            ++stuckRuns_;
            stuckPending_ = true;
            Report("stuck");
        }
        return;
    }
    idleFor_ = 0.0;

    line_.frames += 1;
    line_.seconds += engine::Time::unscaledDeltaTime();
    line_.crowd_max = std::max(line_.crowd_max, static_cast<int>(gm->playersList.size()));
    // The crowd that reached the castle's foot: counted in the frame its battle begins.
    if (line_.crowd_castle == 0 && gm->CanEndGame) line_.crowd_castle = static_cast<int>(gm->playersList.size());

    // Entered once per run, which freezes the result, the final crowd and the gold before payment.
    // With both lists empty the run is a win in Canon mode and a loss otherwise.
    if (!ended_ && GameplayManager::EndGame && !GameplayManager::MainMenu) {
        ended_ = true;
        // The last opponent fell (a win) or the last fighting member did (a loss).
        win_ = ActiveCount(gm->enemiesList) == 0 && (gm->mode == managers::Mode::Canon || !gm->playersList.empty());
        line_.crowd_end = static_cast<int>(gm->playersList.size());
        if (const managers::UserData* r = Record()) goldAtEnd_ = r->Gold;
    }
    // Holding 650 gold at the end and 1250 when the chest opens gives a reward of 600; later gold
    // changes no longer count.
    if (ended_ && !paid_ && chestOpen_ && chestOpen_()) {
        paid_ = true;
        if (const managers::UserData* r = Record()) line_.reward = r->Gold - goldAtEnd_;
    }

    const uint64_t sig = Signature(gm);
    if (sig != signature_) {
        signature_ = sig;
        stillFor_ = 0.0;
        return;
    }
    stillFor_ += engine::Time::unscaledDeltaTime();
    if (stillFor_ >= settings_.stuckSeconds) {
        ++stuckRuns_;
        stuckPending_ = true;
        // The stuck scene may stay up for many more frames; its id is remembered so that it is not
        // begun as a new run.
        ignoredManager_ = managerId_;
        Report("stuck");
    }
}

// A run still in play is dropped without a line, and a second call finds nothing tracked.
void RunObserver::Finish() {
    if (tracking_ && ended_) Report(win_ ? "win" : "lose");
}

}  // namespace rookmarch::bot
