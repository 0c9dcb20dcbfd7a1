/*
 * Measures the cost of moving characters with physics, using a bare scene of one ground box and n
 * fighters. Each fighter's controller feeds a weaving input to its Character component, and engine
 * frames carry that through the motor and capsule. The fighters are built, given a second of game
 * time to settle, and only then timed.
 */
#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/characters/Character.h"
#include "game/characters/Controller.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using namespace engine;

// Weaves left and right while running forward, the way a steered crowd member does.
class WeavingController final : public Stridewell::Controller {
public:
    float phase = 0.0f;
    void Init() override {}
    void OnCharacterUpdate() override {
        // The step is per update, not per second: a full weave takes about 126 updates, or 2.5 s
        // at 0.02 s a frame. Sideways input stays within 0.5 while forward input is constant.
        phase += 0.05f;
        Character->SetMovementInput({std::sin(phase) * 0.5f, 0.0f, 1.0f});
    }
    // The remaining hooks are empty, so no combat work mixes with the movement being timed.
    void OnCharacterFixedUpdate() override {}
    void Death() override {}
    void ReceiveDamage(int) override {}
    void Attack() override {}
    void TakeDamage() override {}
    void Win() override {}
};

// N fighters with motors on capsules over one long ground box. One iteration is one engine frame
// of 0.02 s: one physics step (motor step, capsule move, world step) and one Update per fighter.
void BM_CharacterMotor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EngineSettings settings;
    settings.seed = 5;
    settings.fixedClock = true;
    Engine::Get().Init(settings);
    Engine::Get().scenes().CreateEmptyScene("bench");
    PhysicsWorld::Install();

    GameObject* ground = GameObject::Create("Ground");
    ground->SetLayer(Layers::NameToLayer("Ground"));
    ground->transform()->SetPosition({0, -0.5f, 5000});
    // Centered at z = 5000 and y = -0.5, the box spans z from 0 to 10000 with its top at y = 0,
    // leaving a long run ahead.
    ground->AddComponent<BoxCollider>()->size = {400, 1, 10000};

    // Makes a roughly square block: 50 fighters give rows of 7, 200 give rows of 14. The lower
    // bound of 1 keeps the divisions below from dividing by zero.
    const int perRow = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(n))));
    for (int i = 0; i < n; ++i) {
        GameObject* go = GameObject::Create("Fighter");
        // Kept inactive until its components are attached and the Character has its controller, so
        // it never becomes active half built.
        go->SetActive(false);
        go->transform()->SetPosition({(i % perRow - perRow * 0.5f) * 1.5f, 0.05f, (i / perRow) * 1.5f});
        go->AddComponent<CharacterController>()->center = {0, 1, 0};
        auto* controller = go->AddComponent<WeavingController>();
        controller->state = Stridewell::State::Run;
        // A different starting phase for each fighter, so they do not all steer the same way at
        // once.
        controller->phase = static_cast<float>(i);
        go->AddComponent<Stridewell::Character>()->Controller = controller;
        go->SetActive(true);
    }
    for (int i = 0; i < 50; ++i) Engine::Get().Frame(0.02f);  // land and get going

    const auto allocsBefore = bench::AllocCount();
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        Engine::Get().Frame(0.02f);
        ++frames;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    // Divided by frames and by fighters: 1,000,000 ns over 10 frames with 50 fighters gives 2000.
    state.counters["ns_per_fighter_frame"] = ns / double(frames) / n;
    state.counters["allocs_per_frame"] = double(bench::AllocCount() - allocsBefore) / double(frames);
    state.SetItemsProcessed(frames * n);
    Engine::Get().Shutdown();
}
BENCHMARK(BM_CharacterMotor)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
