// One whole frame of the real "gameplay" scene with a crowd of N running members: input, physics
// steps with every motor and capsule, the members' steps, animators, effects, the camera and the
// render submit to the null backend. The track is the longest a level row holds (eight modules)
// of recruit modules, nothing on it that kills; their recruits are taken off, so the crowd stays N.
// The finger is held from the first frame.
#include "AllocCounter.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RendererFactory.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Input.h"
#include "game/characters/PlayerController.h"
#include "game/data/DataManager.h"
#include "game/gameplay/GameplayManager.h"
#include "tests/support/GameHarness.h"
#include "tests/support/Globals.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using engine::Engine;

constexpr float kFrameDt = 1.0f / 60.0f;
constexpr int kWarmupFrames = 600;
constexpr int kMeasuredFrames = 600;  // ten seconds of play: the crowd covers about 80 units

// Takes every analytics event and keeps none.
// A copy of the shipped assets whose only level is the long recruits track; removed at the end.
class LongTrackAssets {
public:
    LongTrackAssets() : root_(fs::temp_directory_path() / ("rookmarch-runbench-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::copy(ROOKMARCH_SOURCE_DIR "/assets", root_, fs::copy_options::recursive);
        std::ofstream(root_ / "tables/levels.json")
            << R"([{"Level": 1, "Module_1": 0, "Module_2": 1, "Module_3": 0, "Module_4": 1,)"
               R"( "Module_5": 0, "Module_6": 1, "Module_7": 0, "Module_8": 0, "Enemy_count": 6}])"
            << '\n';
    }
    ~LongTrackAssets() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string root() const { return root_.string(); }

private:
    fs::path root_;
};

// The scene's six starting members plus n − 6 more of the player template, twelve abreast at
// 0.75 spacing behind and over the first module.
void AddMembers(int n) {
    engine::GameObject* crowd = nullptr;
    for (engine::GameObject* root : Engine::Get().scenes().activeScene()->GetRootGameObjects())
        if (root->name() == "Crowd") crowd = root;
    engine::GameObject* tpl = engine::AssetDatabase::Get().LoadTemplate("templates/characters/player.json");
    for (int i = 6; i < n; ++i) {
        const int row = (i - 6) / 12, column = (i - 6) % 12;
        engine::GameObject* member = engine::Instantiate(tpl, crowd ? crowd->transform() : nullptr);
        member->transform()->SetPosition({-4.125f + 0.75f * column, 0.02f, -48.5f + 0.75f * row});
    }
}

// The frame drawn through `backend`: the null one (the same culling and batching, nothing drawn)
// or a real GL window's.
void RunFrame(benchmark::State& state, std::unique_ptr<engine::RenderBackend> backend, const std::string& assetRoot) {
    const int n = static_cast<int>(state.range(0));
    support::StartHeadlessEngine({.assetRoot = assetRoot, .seed = 11, .scene = ""});
    Engine& engine = Engine::Get();
    support::GameHarness game;
    const std::optional<std::string> error = game.Start();
    engine::RenderSystem render(std::move(backend));
    engine.AddSystem(&render);
    if (error) {
        state.SkipWithError(error->c_str());
        engine.RemoveSystem(&render);
        return support::ResetGlobals();
    }
    game.data()->userData().CurrentLevel = 0;
    if (auto loadError = game.LoadScene("gameplay")) {
        state.SkipWithError(loadError->c_str());
        engine.RemoveSystem(&render);
        return support::ResetGlobals();
    }
    AddMembers(n);
    // One frame first: the members register with the gameplay manager as they start, and a recruit
    // switched off while none has would end the run (the loss check of a member leaving).
    engine.Frame(kFrameDt);
    // The crowd stays N: the recruits standing on the track leave it.
    for (engine::GameObject* root : engine.scenes().activeScene()->GetRootGameObjects()) {
        std::vector<Stridewell::PlayerController*> idle;
        root->GetComponentsInChildren<Stridewell::PlayerController>(idle, true);
        for (Stridewell::PlayerController* p : idle)
            if (p->state == Stridewell::State::Idle) p->gameObject()->SetActive(false);
    }
    engine::Input::FeedTouchDown(0, {270.0f, 480.0f});
    // A GL window draws only the measured frames: the warm-up is the simulation's.
    render.drawOnlyScreenshots = render.backend().HasWindow();
    for (int i = 0; i < kWarmupFrames; ++i) engine.Frame(kFrameDt);
    render.drawOnlyScreenshots = false;

    const auto* gm = rookmarch::managers::GameplayManager::Instance.Get();
    // How far the running crowd gets along the track (its mean z), so a change to the motors shows
    // whether the same crowd still covers the same ground.
    const auto crowdZ = [&]() {
        double sum = 0.0;
        int count = 0;
        for (const Stridewell::Controller* p : gm->playersList)
            if (p->state == Stridewell::State::Run && p->gameObject()->activeInHierarchy()) {
                sum += p->transform()->position().z;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };
    const double startZ = crowdZ();
    const auto before = bench::AllocCount();
    double palettes = 0.0;
    for (auto _ : state) {
        engine.Frame(kFrameDt);
        palettes += engine::AnimationSystem::Shared().sampled;
    }
    bench::ReportAllocsPerIteration(state, before, "allocs_per_frame");

    if (auto error = engine.TakeDataError()) state.SkipWithError(error->c_str());
    state.counters["advanced"] = crowdZ() - startZ;
    int running = 0;
    for (const Stridewell::Controller* p : gm->playersList)
        if (p->state == Stridewell::State::Run && p->gameObject()->activeInHierarchy()) ++running;
    const engine::FrameStats& st = render.stats();
    state.counters["running"] = running;
    state.counters["triangles"] = static_cast<double>(st.triangles);
    state.counters["drawCalls"] = st.drawCalls;
    state.counters["visible"] = st.visible;
    state.counters["palettes"] = palettes / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));

    engine.RemoveSystem(&render);
    support::ResetGlobals();
}
void BM_RunFrame(benchmark::State& state) {
    LongTrackAssets assets;
    RunFrame(state, std::make_unique<engine::NullBackend>(glm::ivec2(540, 960)), assets.root());
}
BENCHMARK(BM_RunFrame)->Arg(50)->Arg(200)->Arg(1000)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

// The same frames in a real GL window (540x960, 4x multisampling, no vsync): drawCalls and
// triangles are the GL backend's own count of what it issued. Needs a display (xvfb-run on a
// server); the time is the CPU's and the driver's, a software rasteriser's on a machine without a GPU.
void BM_RunFrameGL(benchmark::State& state) {
    LongTrackAssets assets;
    engine::RendererSettings settings;
    settings.title = "Rookmarch bench";
    settings.vsync = false;
    settings.resizable = false;
    settings.highDpi = false;
    settings.assetsDir = fs::path(assets.root());
    engine::RendererResult gl = engine::CreateRenderer(settings);
    if (!gl) {
        state.SkipWithError(("no GL window: " + gl.error).c_str());
        return;
    }
    RunFrame(state, std::move(gl.backend), assets.root());
}
BENCHMARK(BM_RunFrameGL)->Arg(200)->Arg(1000)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
