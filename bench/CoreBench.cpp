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
