#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/render/UiFont.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/GameHarness.h"
#include "tests/support/Globals.h"

#include <benchmark/benchmark.h>

// One frame of the real main menu's UI: the draw list of the shipped gameplay scene's canvas, as
// the UI system builds it after LateUpdate, and its triangles, as the renderer lays them out
// (text included). The menu has faded in; nothing else on screen changes.
static void BM_UiBuild_MainMenu(benchmark::State& state) {
    support::StartHeadlessEngine({.assetRoot = support::AssetsDir(), .scene = ""});
    engine::Engine& e = engine::Engine::Get();
    support::GameHarness game;
    std::optional<std::string> error = game.Start({.screenWidth = 1080, .screenHeight = 1920, .screenDpi = 440.0f});
    if (!error) error = game.LoadScene("gameplay");
    if (error) {
        state.SkipWithError(error->c_str());
        return support::ResetGlobals();
    }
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
    support::ResetGlobals();
}
BENCHMARK(BM_UiBuild_MainMenu)->Unit(benchmark::kMicrosecond);
