#include "AllocCounter.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ObjectPool.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using rookmarch::managers::EffectManager;

// A crowd clash, frame after frame: 30 fighters hit, 4 die and bleed, the running loop is driven.
// After the warm-up the pools hold nearly every burst and carrier the clash needs; objects_created
// counts the few made later, when the random sound gaps reach a new peak of carriers in flight.
void BM_EffectsCrowdClashFrame(benchmark::State& state) {
    engine::EngineSettings s;
    s.assetRoot = ROOKMARCH_SOURCE_DIR "/assets";
    s.seed = 3;
    s.fixedClock = true;
    engine::Engine::Get().Init(s);
    engine::Engine::Get().scenes().CreateEmptyScene("bench");
    engine::AudioSystem::Install(std::make_unique<engine::AudioDevice>(std::make_unique<engine::NullAudioBackend>()));
    engine::Prefs::Reset();
    ObjectPool::Clear();

    engine::GameObject* go = engine::Instantiate(engine::AssetDatabase::Get().LoadTemplate("effects/effect_manager.json"));
    EffectManager* m = go->GetComponent<EffectManager>();
    auto frame = [&](int i) {
        for (int f = 0; f < 30; ++f) m->SpawnHitSound(engine::Vec3(float(f % 6), 0, float(f / 6)));
        if (i % 15 == 0)
            for (int d = 0; d < 4; ++d) {
                m->SpawnDeathSound(engine::Vec3(float(d), 0, 0));
                m->SpawnEnemyBloodEffect(engine::Vec3(float(d), 0, 0));
            }
        m->TurnOnRunning();
        engine::Engine::Get().Frame(1.0f / 60.0f);
    };
    for (int i = 0; i < 600; ++i) frame(i);  // warm the pools

    const int childrenBefore = m->transform()->childCount();
    const auto before = bench::AllocCount();
    int i = 0;
    for (auto _ : state) frame(i++);
    bench::ReportAllocsPerIteration(state, before);
    state.counters["objects_created"] = double(m->transform()->childCount() - childrenBefore);

    engine::Engine::Get().Shutdown();
    ObjectPool::Clear();
}
BENCHMARK(BM_EffectsCrowdClashFrame);

}  // namespace
