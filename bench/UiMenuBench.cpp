#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/UiFont.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"
#include "game/gameplay/LongLivedManagers.h"

#include <benchmark/benchmark.h>

// One frame of the real main menu's UI: the draw list of the shipped gameplay scene's canvas, as
// the UI system builds it after LateUpdate, and its triangles, as the renderer lays them out
// (text included). The menu has faded in; nothing else on screen changes.
static void BM_UiBuild_MainMenu(benchmark::State& state) {
    engine::Prefs::Reset();
    engine::EngineSettings s;
    s.fixedClock = true;
    s.assetRoot = ROOKMARCH_SOURCE_DIR "/assets";
    engine::Engine& e = engine::Engine::Get();
    e.Init(s);
    engine::Screen::Set(1080, 1920, 440.0f);
    e.scenes().LoadBuildList();
    if (auto error = rookmarch::managers::BringLongLivedManagers()) {
        state.SkipWithError(error->c_str());
        return;
    }
    e.scenes().LoadSceneNow("gameplay");
    for (int i = 0; i < 150; ++i) e.Frame(0.02f);  // past the menu's fade-in
    engine::UiSystem& ui = engine::UiSystem::Require();
    engine::UiFont& font = engine::UiFont::Default();
    engine::UiFont& bold = engine::UiFont::DefaultBold();
    engine::UiDrawList list;
    engine::UiRenderer renderer;
    for (int i = 0; i < 3; ++i) {
        ui.Build(list);
        renderer.Build(list, &font, &bold);
    }
    const auto before = bench::AllocCount();
    for (auto _ : state) {
        ui.Build(list);
        renderer.Build(list, &font, &bold);
        benchmark::DoNotOptimize(renderer.Vertices().data());
    }
    bench::ReportAllocsPerIteration(state, before, "allocs/frame");
    state.counters["quads"] = static_cast<double>(renderer.QuadCount());
    state.counters["glyphs"] = static_cast<double>(renderer.GlyphCount());
    e.Shutdown();
    engine::Screen::ResetToDefaults();
    engine::Prefs::Reset();
}
BENCHMARK(BM_UiBuild_MainMenu)->Unit(benchmark::kMicrosecond);
