// One frame of the castle battle on the shipped run scene: N crowd members duelling N garrison
// enemies in front of the keep, every one of them swinging, hits landing, sounds throttled.
#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/CharacterController.h"
#include "engine/prefs/Prefs.h"
#include "game/characters/PlayerController.h"
#include "game/characters/PlayerInput.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ObjectPool.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/TileMap.h"
#include "tests/support/GameHarness.h"
#include "tests/support/Globals.h"
#include "game/opponents/CastleArea.h"
#include "game/opponents/EnemyController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using namespace engine;
using rookmarch::managers::DataManager;
using rookmarch::managers::GameplayManager;
using Stridewell::State;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kEndless = 1000000000;  // armor no blow gets through while the clock runs

// Moves a fighter with its capsule switched off, so the position is never written under an enabled
// controller. The object must carry a CharacterController, as the pointer is used unchecked.
void Teleport(GameObject* go, const Vec3& p) {
    auto* capsule = go->GetComponent<CharacterController>();
    capsule->SetEnabled(false);
    go->transform()->SetPosition(p);
    capsule->SetEnabled(true);
}

// Rows of `perRow` fighters 1.1 apart, the crowd's rows facing the garrison's across a small gap.
Vec3 Place(const Vec3& front, int i, int perRow, float towards) {
    // Centers a full row on the front: with perRow = 12, x runs from -6.05 for column 0 to 6.05
    // for column 11. A shorter last row fills from the low end.
    const float x = (static_cast<float>(i % perRow) - 0.5f * static_cast<float>(perRow - 1)) * 1.1f;
    // The sign of towards picks the side. Row 0 stands at z = -0.6 for 1 and at +0.6 for -1, a gap
    // of 1.2 between the sides, and each later row stands 1.1 further back.
    const float z = -towards * (0.6f + 1.1f * static_cast<float>(i / perRow));
    return front + Vec3(x, 0.05f, z);
}

void BM_CastleBattle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    support::StartHeadlessEngine({.assetRoot = support::AssetsDir(), .seed = 7, .scene = ""});
    support::GameHarness game;
    if (auto error = game.Start()) {
        state.SkipWithError(error->c_str());
        return support::ResetGlobals();
    }
    DataManager* data = game.data();
    data->userData().CurrentLevel = 0;
    if (auto error = game.LoadScene("gameplay")) {
        state.SkipWithError(error->c_str());
        return support::ResetGlobals();
    }
    GameplayManager* gm = GameplayManager::Instance.Get();
    auto* castle = gm->modules().back()->gameObject()->GetComponentInChildren<rookmarch::controller::CastleArea>(true);

    // The battle as the castle starts it, without the track's crowd: this one is set down by hand.
    std::vector<Stridewell::PlayerController*> scene;
    for (GameObject* root : Engine::Get().scenes().activeScene()->GetRootGameObjects())
        root->GetComponentsInChildren<Stridewell::PlayerController>(scene, true);
    for (Stridewell::PlayerController* p : scene) p->gameObject()->SetActive(false);
    castle->inCastle = true;
    castle->started = true;
    gm->CanEndGame = true;
    GameplayManager::MainMenu = false;
    Stridewell::PlayerInput::canControl = false;
    rookmarch::managers::EffectManager::Instance->WarmBattleSounds();  // as the castle's battle start does

    const Vec3 line = castle->transform()->position() + Vec3(0.0f, -castle->transform()->position().y, 8.0f);
    const int perRow = std::min(n, 12);
    const rookmarch::util::GameConfig& config = *data->gameConfig;
    std::vector<Stridewell::Controller*> fighters;
    for (int i = 0; i < n; ++i) {
        GameObject* m = Instantiate(config.playerPrefab.Get(), gm->transform());
        Teleport(m, Place(line, i, perRow, 1.0f));
        GameObject* e = Instantiate(config.enemyPrefab.Get(), castle->characterParent.Get());
        Teleport(e, Place(line, i, perRow, -1.0f));
        e->transform()->SetRotation(math::Euler(0.0f, 180.0f, 0.0f));
        fighters.push_back(m->GetComponent<Stridewell::Controller>());
        fighters.push_back(e->GetComponent<Stridewell::Controller>());
    }
    Engine::Get().Frame(kDt);  // everyone registers on the first frame
    for (Stridewell::Controller* f : fighters) {
        f->armor = kEndless;
        f->state = State::Attack_2;
    }
    for (int i = 0; i < 1200; ++i) Engine::Get().Frame(kDt);  // close in, swing, warm the pools

    int swinging = 0;
    for (Stridewell::Controller* f : fighters) swinging += f->armor < kEndless;
    const auto allocsBefore = bench::AllocCount();
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        Engine::Get().Frame(kDt);
        ++frames;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto allocs = bench::AllocCount() - allocsBefore;  // before the counters' own entries allocate
    state.counters["ms_per_frame"] = ms / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["hurt_fighters"] = swinging;
    state.SetItemsProcessed(frames * 2 * n);
    support::ResetGlobals();
}
BENCHMARK(BM_CastleBattle)->Arg(20)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
