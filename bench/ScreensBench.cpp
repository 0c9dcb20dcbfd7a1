// The real screens of the gameplay scene: building the frame's UI draw list while one is shown.
#include "AllocCounter.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"
#include "game/gameplay/GameplayManager.h"
#include "game/gameplay/LongLivedManagers.h"
#include "game/ui/TopbarIngame.h"
#include "game/ui/UIManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

// The shipped "gameplay" scene on a fresh headless engine with the memory prefs store, one
// frame run so its screen manager has shown the menu.
bool LoadGameplayScene(benchmark::State& state) {
    engine::EngineSettings s;
    s.assetRoot = ROOKMARCH_SOURCE_DIR "/assets";
    s.seed = 7;
    s.fixedClock = true;
    engine::Engine& e = engine::Engine::Get();
    e.Init(s);
    engine::AssetDatabase::Get().SetRoot(s.assetRoot);
    engine::Prefs::Reset();
    engine::AudioSystem::Install(true);
    engine::Screen::Set(540, 960, 220.0f);
    try {
        e.scenes().LoadBuildList();
        if (auto error = rookmarch::managers::BringLongLivedManagers()) {
            state.SkipWithError(error->c_str());
            return false;
        }
        e.scenes().LoadSceneNow("gameplay");
    } catch (const std::exception& ex) {
        state.SkipWithError(ex.what());
        return false;
    }
    e.Frame(1.0f / 60.0f);
    return rookmarch::managers::UIManager::Instance.Get() != nullptr;
}

void Unload() {
    engine::Engine::Get().Shutdown();
    engine::Prefs::Reset();
    engine::Screen::ResetToDefaults();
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
    if (!LoadGameplayScene(state)) return Unload();
    rookmarch::managers::UIManager* screens = rookmarch::managers::UIManager::Instance.Get();
    screens->OnPlayGame();
    rookmarch::managers::GameplayManager::MainMenu = false;
    rookmarch::ui::TopbarIngame* hud = screens->topbarIngame.Get();
    float progress = 0.0f;
    MeasureUiFrames(state, [&] {
        progress = progress < 1.0f ? progress + 0.001f : 0.0f;
        hud->UpdateProcess(progress);
    });
    Unload();
}

}  // namespace

BENCHMARK(BM_UiBuildHud)->Name("BM_UiBuild/hud");
