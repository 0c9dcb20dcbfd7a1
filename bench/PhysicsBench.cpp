#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using namespace engine;

// A crowd of N capsules running forward over a track of static boxes (floor tiles and low crates),
// packed 1.1 m apart and weaving sideways so that neighbours keep pressing against each other. One iteration is one
// physics step: every capsule moves once, then the world steps (sync, pairs, triggers).
// Counters: ns per capsule per step, and heap allocations per step once the crowd is running.
void BM_CapsuleCrowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EngineSettings settings;
    settings.seed = 11;
    settings.fixedClock = true;
    Engine::Get().Init(settings);
    Engine::Get().scenes().CreateEmptyScene("bench");
    PhysicsWorld& world = PhysicsWorld::Install();

    const float trackLength = 100.0f, trackWidth = 40.0f;
    const int ground = Layers::NameToLayer("Ground");
    auto box = [](const char* name, const Vec3& at, const Vec3& size, int layer) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->SetActive(false);
        go->transform()->SetPosition(at);
        go->AddComponent<BoxCollider>()->size = size;
        go->SetActive(true);
    };
    for (float z = 0; z < trackLength + 20; z += 8.0f)
        for (float x = -trackWidth / 2; x < trackWidth / 2; x += 8.0f)
            box("Tile", {x + 4, -0.5f, z + 4}, {8, 1, 8}, ground);
    for (float z = 10; z < trackLength; z += 6.0f)
        box("Crate", {std::fmod(z * 7.3f, trackWidth - 4) - (trackWidth - 4) / 2, 0.1f, z}, {1.5f, 0.2f, 1.0f},
            Layers::NameToLayer("Obstacle"));

    std::vector<CharacterController*> crowd;
    const int perRow = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(n))));
    for (int i = 0; i < n; ++i) {
        GameObject* go = GameObject::Create("Runner");
        go->SetLayer(Layers::NameToLayer("Player"));
        go->SetActive(false);
        const float x = (i % perRow - perRow * 0.5f) * 1.1f;
        const float z = 2.0f + (i / perRow) * 1.1f;
        go->transform()->SetPosition({std::fmod(x, trackWidth * 0.45f), 0.1f, std::fmod(z, trackLength * 0.5f)});
        auto* cc = go->AddComponent<CharacterController>();
        cc->center = {0, 1, 0};
        go->SetActive(true);
        crowd.push_back(cc);
    }

    const float dt = 0.02f;
    int tick = 0;
    auto step = [&]() {
        ++tick;
        for (size_t i = 0; i < crowd.size(); ++i) {
            CharacterController* cc = crowd[i];
            Transform* t = cc->transform();
            Vec3 p = t->position();
            if (p.z > trackLength) {  // round the loop: back to the start line
                p.z -= trackLength - 2.0f;
                t->SetPosition(p);
            }
            // Weaving sideways while staying on the track: neighbours keep bumping.
            const float steer = 1.5f * std::sin(0.05f * tick + 0.7f * i) - 0.05f * p.x;
            cc->Move(Vec3{steer, cc->isGrounded() ? -0.5f : -9.81f * 0.25f, 6.0f} * dt);
        }
        world.Step(dt);
    };
    for (int i = 0; i < 900; ++i) step();  // land, bunch up and run a lap, so every buffer has grown

    const auto allocsBefore = bench::AllocCount();
    const auto start = std::chrono::steady_clock::now();
    int64_t steps = 0;
    for (auto _ : state) {
        step();
        ++steps;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const auto allocs = bench::AllocCount() - allocsBefore;  // read before the counters below allocate
    state.counters["ns_per_capsule_step"] = ns / double(steps) / n;
    state.counters["allocs_per_step"] = double(allocs) / double(steps);
    int grounded = 0;
    for (CharacterController* cc : crowd) grounded += cc->isGrounded() ? 1 : 0;
    state.counters["grounded_share"] = double(grounded) / n;
    state.SetItemsProcessed(steps * n);
    Engine::Get().Shutdown();
}
BENCHMARK(BM_CapsuleCrowd)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
