#include "AllocCounter.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

// One animation pass over a crowd of humanoids running the game's character controller: state
// machine, a running blend, a cross-fade now and then, foot events, and the pose. The members are
// crowd members as the fighter body makes them (shared poses), each at its own phase of the
// cycle, each holding a sword in its right hand (the hand's bones posed as objects). Time is per
// humanoid; "palettes" counts the poses sampled per frame.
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
        a->sharePoses = true;
        a->SetController("anim/controllers/character.json");
        a->SetFloat("HorizontalSpeed", 0.3f + 0.7f * static_cast<float>(i % 10) / 10.0f);
        a->Play("Locomotion", 0, std::fmod(0.618034f * static_cast<float>(i), 1.0f));
        a->GetBoneTransform(engine::HumanBodyBones::RightHand);
        crowd.push_back(a);
    }
    engine::AnimationSystem& system = engine::AnimationSystem::Require();
    // Two seconds in: every member has raised its first events (resolved once per object) by then.
    for (int i = 0; i < 120; ++i) system.Animate(1.0f / 60.0f);

    int frame = 0;
    double palettes = 0.0;
    const auto allocsBefore = bench::AllocCount();
    for (auto _ : state) {
        // Every so often a few fighters start or stop swinging, so fades are part of the cost.
        if (++frame % 30 == 0) {
            for (int i = frame % 7; i < n; i += 7) crowd[i]->SetBool("Attack", (frame / 30) % 2 == 1);
        }
        system.Animate(1.0f / 60.0f);
        palettes += engine::AnimationSystem::Shared().sampled;
    }
    bench::ReportAllocsPerIteration(state, allocsBefore, "allocs/frame");
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["palettes"] = palettes / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["per_humanoid"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    e.Shutdown();
}
BENCHMARK(BM_AnimatorHumanoid)->Arg(1)->Arg(100)->Arg(200)->Arg(1000);
