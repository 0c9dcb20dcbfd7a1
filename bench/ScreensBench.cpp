// The real screens of the gameplay scene: building the frame's UI draw list while one is shown.
#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"
#include "game/gameplay/GameplayManager.h"
#include "game/ui/TopbarIngame.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameHarness.h"
#include "tests/support/Globals.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

// The shipped "gameplay" scene on a fresh headless engine with the memory prefs store, one
// frame run so its screen manager has shown the menu. The caller ends with Unload.
bool LoadGameplayScene(benchmark::State& state, support::GameHarness& game) {
    support::StartHeadlessEngine({.assetRoot = support::AssetsDir(), .seed = 7, .scene = ""});
    try {
        std::optional<std::string> error = game.Start({.screenDpi = 220.0f});
        if (!error) error = game.LoadScene("gameplay");
        if (error) {
            state.SkipWithError(error->c_str());
            return false;
        }
    } catch (const std::exception& ex) {
        state.SkipWithError(ex.what());
        return false;
    }
    engine::Engine::Get().Frame(1.0f / 60.0f);
    return rookmarch::managers::UIManager::Instance.Get() != nullptr;
}

void Unload(support::GameHarness& game) {
    game.Stop();
    support::ResetGlobals();
}

// One steady frame of a screen: `perFrame` (what the game changes on it every frame), then the
// draw list of every canvas.
void MeasureUiFrames(benchmark::State& state, const std::function<void()>& perFrame) {
    engine::UiSystem& ui = engine::UiSystem::Require();
    engine::UiDrawList list;
    for (int i = 0; i < 3; ++i) {
        perFrame();
        list.Clear();
        ui.Build(list);
    }
    const auto before = bench::AllocCount();
    for (auto _ : state) {
        perFrame();
        list.Clear();
        ui.Build(list);
        benchmark::DoNotOptimize(list);
    }
    bench::ReportAllocsPerIteration(state, before, "allocs/frame");
    state.counters["quads"] = static_cast<double>(list.quads.size());
    state.counters["texts"] = static_cast<double>(list.texts.size());
}

// The HUD during a run: level, gold, keys and the progress bar the run fills every frame.
void BM_UiBuildHud(benchmark::State& state) {
    support::GameHarness game;
    if (!LoadGameplayScene(state, game)) return Unload(game);
    rookmarch::managers::UIManager* screens = rookmarch::managers::UIManager::Instance.Get();
    screens->OnPlayGame();
    rookmarch::managers::GameplayManager::MainMenu = false;
    rookmarch::ui::TopbarIngame* hud = screens->topbarIngame.Get();
    float progress = 0.0f;
    MeasureUiFrames(state, [&] {
        progress = progress < 1.0f ? progress + 0.001f : 0.0f;
        hud->UpdateProcess(progress);
    });
    Unload(game);
}

}  // namespace

BENCHMARK(BM_UiBuildHud)->Name("BM_UiBuild/hud");
