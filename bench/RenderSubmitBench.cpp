// Per-frame CPU cost of rendering a crowd: gather renderers, cull, batch and submit.
// BM_RenderSubmit uses the null backend (pure CPU); BM_RenderSubmitGL the real GL backend
// offscreen, when a context can be had. Their bodies pose themselves from bone objects (no
// animator); BM_RenderSubmitFighters draws the game's fighter body, animated and sharing poses,
// skinned from the animators' palettes.
#include "AllocCounter.h"

#include "engine/anim/Animator.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/BonePartRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RendererFactory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

using namespace engine;

// The asset folder comes from a macro fixed at build time, so neither benchmark takes it as an
// argument. RunCrowd needs it twice, as a string for the engine settings and as a path for
// RenderAssets.
const std::filesystem::path kAssets = std::filesystem::path(ROOKMARCH_SOURCE_DIR) / "assets";

// The main camera looking down on the rows, and the sun.
void BuildCameraAndSun() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 12, -16});
    cam->transform()->SetEulerAngles({30, 0, 0});
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
}

// A crowd of n characters in rows, six parts each on child bones, three materials; every third
// character has its own material instance (as recruited fighters do) with the shared colour.
void BuildCrowd(int n) {
    RenderAssets& a = RenderAssets::Instance();
    MeshPtr body = a.GetMesh("meshes/man_body.json");
    MeshPtr head = a.GetMesh("meshes/man_head.json");
    MeshPtr limb = a.GetMesh("builtin:capsule");
    MaterialPtr mats[3] = {a.GetMaterial("materials/man_red.json"), a.GetMaterial("materials/man_blue.json"),
                           a.GetMaterial("materials/man_yellow.json")};
    BuildCameraAndSun();
    GameObject* ground = GameObject::Create("Ground");
    auto* gr = ground->AddComponent<MeshRenderer>();
    gr->mesh = a.GetMesh("meshes/ground.json");
    gr->SetSharedMaterial(a.GetMaterial("materials/ground.json"));
    for (int i = 0; i < n; ++i) {
        GameObject* man = GameObject::Create("Man");
        man->transform()->SetPosition({static_cast<float>(i % 20 - 10) * 1.1f, 0, static_cast<float>(i / 20) * 1.3f});
        const char* bones[] = {"Hips", "LeftLeg", "RightLeg", "LeftArm", "RightArm"};
        for (const char* b : bones) {
            GameObject::Create(b, man->transform());
        }
        auto* r = man->AddComponent<BonePartRenderer>();
        r->parts = {{"", body, {0, 0.55f, 0}, {0, 0, 0}, {1, 1, 1}, nullptr},
                    {"", head, {0, 1.32f, 0}, {0, 0, 0}, {1, 1, 1}, nullptr},
                    {"LeftLeg", limb, {-0.12f, 0.2f, 0}, {0, 0, 0}, {0.15f, 0.2f, 0.15f}, nullptr},
                    {"RightLeg", limb, {0.12f, 0.2f, 0}, {0, 0, 0}, {0.15f, 0.2f, 0.15f}, nullptr},
                    {"LeftArm", limb, {-0.35f, 0.8f, 0}, {0, 0, 0}, {0.12f, 0.2f, 0.12f}, nullptr},
                    {"RightArm", limb, {0.35f, 0.8f, 0}, {0, 0, 0}, {0.12f, 0.2f, 0.12f}, nullptr}};
        r->SetSharedMaterial(mats[i % 3]);
        if (i % 3 == 0) {
            r->material()->SetColor(mats[i % 3]->color());
        }
        man->AddComponent<BlobShadow>();
    }
}

// n of the game's fighter body in rows, running, each at its own phase.
void BuildFighters(int n) {
    BuildCameraAndSun();
    GameObject* tpl = AssetDatabase::Get().LoadTemplate("templates/characters/humanoid_body.json");
    for (int i = 0; i < n; ++i) {
        GameObject* man = Instantiate(tpl);
        man->transform()->SetPosition({static_cast<float>(i % 20 - 10) * 1.1f, 0, static_cast<float>(i / 20) * 1.3f});
        auto* a = man->GetComponent<Animator>();
        a->SetFloat("HorizontalSpeed", 1.0f);
        a->Play("Locomotion", 0, static_cast<float>(i % 97) / 97.0f);
    }
}

void RunCrowd(benchmark::State& state, std::unique_ptr<RenderBackend> backend, bool fighters = false) {
    const int n = static_cast<int>(state.range(0));
    EngineSettings s;
    s.assetRoot = kAssets.string();
    s.fixedClock = true;
    Engine::Get().Init(s);
    Engine::Get().scenes().CreateEmptyScene("bench");
    RenderAssets::Instance().SetRoot(kAssets);
    RenderSystem system(std::move(backend));
    if (fighters) {
        BuildFighters(n);
        for (int i = 0; i < 30; ++i) Engine::Get().Frame(1.0f / 60.0f); // into the run, poses shared
    } else {
        BuildCrowd(n);
    }
    Engine::Get().Frame(1.0f / 60.0f); // wake everything
    system.Render();                   // warm caches and buffers
    const auto before = bench::AllocCount();
    for (auto _ : state) {
        system.Render();
    }
    bench::ReportAllocsPerIteration(state, before);
    const FrameStats& st = system.stats();
    state.counters["drawCalls"] = st.drawCalls;
    state.counters["visible"] = st.visible;
    state.counters["culled"] = st.culled;
    state.counters["triangles"] = static_cast<double>(st.triangles);
    Engine::Get().Shutdown();
}

void BM_RenderSubmit(benchmark::State& state) {
    RenderAssets::Instance().SetRoot(kAssets);
    RunCrowd(state, std::make_unique<NullBackend>(glm::ivec2(540, 960)));
}
BENCHMARK(BM_RenderSubmit)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RenderSubmitFighters(benchmark::State& state) {
    RenderAssets::Instance().SetRoot(kAssets);
    RunCrowd(state, std::make_unique<NullBackend>(glm::ivec2(540, 960)), true);
}
BENCHMARK(BM_RenderSubmitFighters)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RenderSubmitGL(benchmark::State& state) {
    // Vsync is off so that waiting for the display cannot enter the timing.
    RendererSettings rs;
    rs.offscreen = true;
    rs.msaaSamples = 0;
    rs.vsync = false;
    rs.assetsDir = kAssets;
    RendererResult r = CreateRenderer(rs);
    // Without a context the run is marked as skipped with the reason, and the return comes before
    // RunCrowd, so the engine has not been started and needs no shutdown.
    if (!r) {
        state.SkipWithError(("no GL context: " + r.error).c_str());
        return;
    }
    RunCrowd(state, std::move(r.backend));
}
BENCHMARK(BM_RenderSubmitGL)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
