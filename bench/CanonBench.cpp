// One whole frame of the real "gameplay_canon" scene: input, physics steps, the walkers' motors,
// the gameplay manager's waves, the cannon with its balls in flight, blasts, decals, animators,
// effects and the render submit to the null backend.
#include "AllocCounter.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "game/characters/Controller.h"
#include "game/effects/DecalPainter.h"
#include "game/gameplay/GameplayManager.h"
#include "game/opponents/CanonBoom.h"
#include "game/opponents/CanonController.h"
#include "tests/support/GameHarness.h"
#include "tests/support/Globals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace engine;
using rookmarch::managers::GameplayManager;

const std::filesystem::path kAssets = std::filesystem::path(ROOKMARCH_SOURCE_DIR) / "assets";
constexpr float kDt = 1.0f / 60.0f;
// Every this many frames the walkers go back to their grid, outside the timing, so the field
// keeps its N walkers however far they have walked.
constexpr int kFramesPerLap = 90;

// The wave's walkers on a grid across the road, rows 1 m apart, from the far end towards the cannon.
void PlaceOnGrid(const std::vector<Stridewell::Controller*>& walkers) {
    constexpr int kColumns = 17;
    for (size_t i = 0; i < walkers.size(); ++i) {
        const float x = -8.0f + static_cast<float>(i % kColumns);
        const float z = -20.0f + static_cast<float>(i / kColumns) * (60.0f / (1.0f + static_cast<float>(walkers.size() / kColumns)));
        auto* capsule = walkers[i]->GetComponent<CharacterController>();
        capsule->SetEnabled(false);
        walkers[i]->transform()->SetPosition({x, 0.02f, z});
        capsule->SetEnabled(true);
    }
}

// N walkers of one wave walk at the cannon, which fires every second with its balls in flight and
// bursting. The blasts look at a layer no walker is on, so the field keeps its N walkers; each
// blast still makes its sphere query, flash, smoke and scorch marks. The decal ring is full before
// timing starts, as it is after a minute of play.
void BM_CanonFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    support::StartHeadlessEngine({.assetRoot = kAssets.string(), .seed = 7, .scene = ""});
    RenderAssets::Instance().SetRoot(kAssets);
    RenderSystem render(std::make_unique<NullBackend>(glm::ivec2(540, 960)));
    Engine::Get().AddSystem(&render);
    support::GameHarness game;
    if (auto error = game.Start()) {
        state.SkipWithError(error->c_str());
        return support::ResetGlobals();
    }
    AssetDatabase::Get().LoadTemplate("templates/canon/canon_ball.json")->GetComponent<rookmarch::controller::CanonBoom>()->layers = {"Water"};
    Engine::Get().scenes().LoadSceneNow("gameplay_canon");
    GameplayManager* gm = GameplayManager::Instance.Get();
    auto* canon = FindObjectOfType<rookmarch::controller::CanonController>();
    // The scene's wave table becomes one wave of n.
    if (!gm || !canon) {
        state.SkipWithError("the bonus scene did not load");
        return support::ResetGlobals();
    }
    gm->enemiesCanonMode = {n};
    canon->_endPoint->SetPosition({0, 0, 1e4f});  // nobody reaches the cannon while timed
    Engine::Get().Frame(kDt);
    GameplayManager::MainMenu = false;
    // The wave comes timeTurn after play starts; its walkers register on their first frame.
    for (int i = 0; i < 400 && static_cast<int>(gm->enemiesList.size()) < n; ++i) Engine::Get().Frame(kDt);
    std::vector<Stridewell::Controller*> walkers;
    gm->gameObject()->GetComponentsInChildren<Stridewell::Controller>(walkers, true);
    if (static_cast<int>(walkers.size()) != n || static_cast<int>(gm->enemiesList.size()) != n) {
        state.SkipWithError("the wave did not bring its walkers");
        return support::ResetGlobals();
    }
    DecalPainter* painter = DecalPainter::Instance.Get();
    for (int i = 0; i < painter->PoolSize * 2; ++i)
        painter->Paint({Random::Range(-8.0f, 8.0f), 0.3f, Random::Range(-20.0f, 55.0f)}, {0.5f, 0.05f, 0.05f, 0.9f}, 1, 1.0f);
    // Warm-up: balls, flashes, smoke and sounds fill their pools.
    for (int lap = 0; lap < 4; ++lap) {
        PlaceOnGrid(walkers);
        for (int i = 0; i < kFramesPerLap; ++i) Engine::Get().Frame(kDt);
    }

    uint64_t allocs = 0;
    int64_t frames = 0;
    int lapFrame = 0;
    PlaceOnGrid(walkers);
    for (auto _ : state) {
        const auto before = bench::AllocCount();
        Engine::Get().Frame(kDt);
        allocs += bench::AllocCount() - before;
        ++frames;
        if (++lapFrame == kFramesPerLap) {
            state.PauseTiming();
            PlaceOnGrid(walkers);
            lapFrame = 0;
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["walkers"] = static_cast<double>(gm->enemiesList.size());
    state.counters["decals"] = painter->slotCount();
    state.counters["drawCalls"] = render.stats().drawCalls;
    Engine::Get().RemoveSystem(&render);
    support::ResetGlobals();
}
BENCHMARK(BM_CanonFrame)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
