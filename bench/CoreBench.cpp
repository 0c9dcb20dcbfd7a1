#include "AllocCounter.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

#include <benchmark/benchmark.h>

namespace {

// A behaviour that thinks every frame the way a fighter does: reads its transform and moves.
class Walker : public engine::Behaviour {
public:
    float speed = 1.0f;
    void Update() override {
        engine::Transform* t = transform();
        t->SetLocalPosition(t->localPosition() + engine::Vec3(0, 0, speed * engine::Time::deltaTime()));
    }
};

}  // namespace

ENGINE_REGISTER_COMPONENT(Walker, "bench.Walker", engine::Behaviour) { t.Field("speed", &Walker::speed); }

static void BM_FrameBehaviours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::EngineSettings s;
    s.fixedClock = true;
    engine::Engine& e = engine::Engine::Get();
    e.Init(s);
    e.scenes().CreateEmptyScene("bench");
    for (int i = 0; i < n; ++i) engine::GameObject::Create("walker")->AddComponent<Walker>();
    // Warm up: Start calls, list growth.
    for (int i = 0; i < 3; ++i) e.Frame(1.0f / 60.0f);

    const auto allocsBefore = bench::AllocCount();
    for (auto _ : state) e.Frame(1.0f / 60.0f);
    bench::ReportAllocsPerIteration(state, allocsBefore, "allocs/frame");
    state.counters["ns/behaviour"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    e.Shutdown();
}
BENCHMARK(BM_FrameBehaviours)->Arg(1000);

// A chain of transforms, its top moved every iteration and its bottom read: the cost should grow with
// the depth, not its square, and allocate nothing once the first refresh has sized the scratch.
static void BM_DeepChainMoveAndRead(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    engine::EngineSettings s;
    s.fixedClock = true;
    engine::Engine& e = engine::Engine::Get();
    e.Init(s);
    e.scenes().CreateEmptyScene("bench");
    engine::GameObject* root = engine::GameObject::Create("link");
    engine::Transform* t = root->transform();
    for (int i = 1; i < depth; ++i) t = engine::GameObject::Create("link", t)->transform();
    float x = 0.0f;
    benchmark::DoNotOptimize(t->position());

    const auto allocsBefore = bench::AllocCount();
    for (auto _ : state) {
        root->transform()->SetLocalPosition({x += 1.0f, 0, 0});
        benchmark::DoNotOptimize(t->position());
    }
    bench::ReportAllocsPerIteration(state, allocsBefore, "allocs/iteration");
    state.counters["ns/link"] = benchmark::Counter(static_cast<double>(depth) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    e.Shutdown();
}
BENCHMARK(BM_DeepChainMoveAndRead)->Arg(1000)->Arg(50000);
