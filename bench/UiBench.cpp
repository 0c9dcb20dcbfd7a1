/*
 * Measures the time and heap allocations of rebuilding a UI draw list from a widget tree that does
 * not change. The benchmark starts the engine, hangs all rows under one canvas, builds the list a
 * few times untimed, then times clearing and refilling that same list. No engine frame is run, so
 * scripts, physics and drawing stay out of the figure. The engine and the screen size are global,
 * so both are put back at the end for the next benchmark.
 */
#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <string>

// Building the frame's UI draw list for a busy screen: N rows of a panel, a filled bar and a caption.
static void BM_UiBuild(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    engine::EngineSettings s;
    s.fixedClock = true;
    engine::Engine& e = engine::Engine::Get();
    e.Init(s);
    e.scenes().CreateEmptyScene("ui-bench");
    engine::Screen::Set(540, 960, 220.0f);
    engine::GameObject* root = engine::GameObject::Create("Canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
    for (int i = 0; i < rows; ++i) {
        engine::GameObject* row = engine::GameObject::Create("Row", root->transform());
        auto* rt = row->AddComponent<engine::RectTransform>();
        // Positions repeat every 30 rows, from y = 900 down to -840. Row 35 gets 900 - 60 * 5 =
        // 600, the same place as row 5, so with 200 rows many overlap.
        rt->anchoredPosition = {0.0f, 900.0f - 60.0f * static_cast<float>(i % 30)};
        rt->sizeDelta = {900.0f, 50.0f};
        row->AddComponent<engine::UiImage>();
        engine::GameObject* bar = engine::GameObject::Create("Bar", row->transform());
        bar->AddComponent<engine::RectTransform>()->sizeDelta = {400.0f, 20.0f};
        auto* fill = bar->AddComponent<engine::UiImage>();
        fill->type = engine::ImageType::Filled;
        fill->fillAmount = 0.5f;
        engine::GameObject* caption = engine::GameObject::Create("Caption", row->transform());
        caption->AddComponent<engine::RectTransform>()->sizeDelta = {400.0f, 50.0f};
        // Each caption differs, from +450 for row 0 to +30300 for row 199, so no two rows share a
        // string.
        caption->AddComponent<engine::Text>()->text = "+" + std::to_string(150 * i + 450);
    }
    engine::UiSystem& ui = engine::UiSystem::Require();
    engine::UiDrawList list;
    for (int i = 0; i < 3; ++i) {
        list.Clear();
        ui.Build(list);
    }
    const auto before = bench::AllocCount();
    for (auto _ : state) {
        list.Clear();
        ui.Build(list);
        benchmark::DoNotOptimize(list);
    }
    bench::ReportAllocsPerIteration(state, before, "allocs/frame");
    // Counts the panel, bar and caption of each row, so 200 rows give 600; the canvas itself is
    // left out.
    state.counters["widgets"] = static_cast<double>(rows * 3);
    e.Shutdown();
    engine::Screen::ResetToDefaults();
}
BENCHMARK(BM_UiBuild)->Arg(20)->Arg(200);
