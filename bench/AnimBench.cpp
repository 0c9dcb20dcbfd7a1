#include "AllocCounter.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <benchmark/benchmark.h>

// One animation pass over a crowd of humanoids running the game's character controller: state
// machine, a running blend, a cross-fade now and then, foot events, and the pose written into 16
// bones. Time is per humanoid.
static void BM_AnimatorHumanoid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::EngineSettings s;
    s.assetRoot = ROOKMARCH_SOURCE_DIR "/assets";
    s.fixedClock = true;
    engine::Engine& e = engine::Engine::Get();
    e.Init(s);
    e.scenes().CreateEmptyScene("bench");
    auto skeleton = engine::AssetDatabase::Get().Load<engine::SkeletonDescription>("anim/skeletons/humanoid.json");
    std::vector<engine::Animator*> crowd;
    for (int i = 0; i < n; ++i) {
        engine::GameObject* go = engine::GameObject::Create("humanoid");
        engine::Skeleton::BuildOnto(go, skeleton);
        auto* a = go->AddComponent<engine::Animator>();
        a->SetController("anim/controllers/character.json");
        a->SetFloat("HorizontalSpeed", 0.3f + 0.7f * static_cast<float>(i % 10) / 10.0f);
        crowd.push_back(a);
    }
    engine::AnimationSystem& system = engine::AnimationSystem::Require();
    for (int i = 0; i < 3; ++i) system.Animate(1.0f / 60.0f);

    int frame = 0;
    const auto allocsBefore = bench::AllocCount();
    for (auto _ : state) {
        // Every so often a few fighters start or stop swinging, so fades are part of the cost.
        if (++frame % 30 == 0) {
            for (int i = frame % 7; i < n; i += 7) crowd[i]->SetBool("Attack", (frame / 30) % 2 == 1);
        }
        system.Animate(1.0f / 60.0f);
    }
    bench::ReportAllocsPerIteration(state, allocsBefore, "allocs/frame");
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_humanoid"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    e.Shutdown();
}
BENCHMARK(BM_AnimatorHumanoid)->Arg(1)->Arg(100);
