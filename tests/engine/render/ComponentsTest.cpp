#include "RenderTestUtil.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/BonePartRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullBackend.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/HeadlessEngine.h"

#include <algorithm>
#include <functional>

namespace engine {
namespace {

class RenderComponents : public support::HeadlessEngineTest {
protected:
    RenderComponents() : HeadlessEngineTest({.assetRoot = test::AssetsDir().string()}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        // RenderAssets keeps its root between tests, so it is set anew for each one; the
        // "materials/..." paths below depend on it.
        RenderAssets::Instance().SetRoot(test::AssetsDir());
    }
};

TEST_F(RenderComponents, MaterialIsCopiedOnFirstUseAndSharedOtherwise) {
    MaterialPtr red = RenderAssets::Instance().GetMaterial("materials/man_red.json");
    auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(red);
    b->SetSharedMaterial(red);
    // The first material() call copies the shared one and puts the copy in its place on this
    // renderer; `b` goes on drawing with `red`.
    const MaterialPtr& own = a->material();
    EXPECT_NE(own, red);
    EXPECT_EQ(a->material(), own);       // made once
    EXPECT_EQ(a->sharedMaterial(), own); // and drawn with from now on
    own->SetColor(Color(0, 1, 0, 1));
    EXPECT_EQ(red->color(), RenderAssets::Instance().GetMaterial("materials/man_red.json")->color());
    EXPECT_EQ(b->sharedMaterial(), red);
    EXPECT_EQ(own->BatchKey(), red->BatchKey()); // a recoloured copy still batches with its source
    // To `b` this is a shared material like any other, even though it began as the private copy of
    // `a`, so material() copies once more.
    b->SetSharedMaterial(own);
    EXPECT_EQ(b->material(), b->sharedMaterial()); // b made its own copy of own
    EXPECT_NE(b->sharedMaterial(), own);
}

// Disabling is O(1) (the slot is blanked) and the list read next still holds every enabled
// renderer once, in enable order; re-enabled ones go to the back, destroyed ones are gone.
TEST_F(RenderComponents, ActiveRenderersKeepEnableOrderThroughDisablesAndDestroys) {
    std::vector<MeshRenderer*> r;
    for (int i = 0; i < 6; ++i) r.push_back(GameObject::Create("r")->AddComponent<MeshRenderer>());
    auto active = [] {
        std::vector<const Renderer*> out;
        for (const Renderer* x : Renderer::Active()) out.push_back(x);
        return out;
    };
    ASSERT_EQ(active(), (std::vector<const Renderer*>{r[0], r[1], r[2], r[3], r[4], r[5]}));
    r[1]->SetEnabled(false);
    r[3]->gameObject()->SetActive(false);
    r[1]->SetEnabled(true);   // back in, at the end
    r[4]->SetEnabled(false);
    r[4]->SetEnabled(false);  // twice: one blank
    EXPECT_EQ(active(), (std::vector<const Renderer*>{r[0], r[2], r[5], r[1]}));
    r[0]->SetEnabled(false);
    DestroyImmediate(r[5]->gameObject());
    r[3]->gameObject()->SetActive(true);
    EXPECT_EQ(active(), (std::vector<const Renderer*>{r[2], r[1], r[3]}));
    r[2]->SetEnabled(false);  // the positions found after the squeeze stay right
    r[3]->SetEnabled(false);
    EXPECT_EQ(active(), (std::vector<const Renderer*>{r[1]}));
    // Nobody reads the list (no render system: a benchmark, a tool) while a renderer comes and
    // goes: the list does not grow with every round (it once grew without bound).
    const size_t room = Renderer::Active().capacity();
    for (int i = 0; i < 100000; ++i) {
        r[1]->SetEnabled(false);
        r[1]->SetEnabled(true);
    }
    EXPECT_LE(Renderer::Active().capacity(), std::max<size_t>(room, 256));
    EXPECT_EQ(active(), (std::vector<const Renderer*>{r[1]}));
}

// The offset matrix is built once and kept, yet a script that changes an offset field (they are
// public) sees the change on the very next draw.
TEST_F(RenderComponents, MeshOffsetsAreKeptUntilAFieldChanges) {
    GameObject* go = GameObject::Create("hat");
    go->transform()->SetPosition({1, 2, 3});
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = Primitives::Box();
    r->SetSharedMaterial(RenderAssets::Instance().GetMaterial("materials/man_blue.json"));
    auto drawnAt = [&] {
        RenderQueue q;
        r->Collect(q);
        return q.Items().at(0).model;
    };
    EXPECT_EQ(drawnAt(), go->transform()->localToWorldMatrix());  // no offset
    r->offsetPosition = {0, 1, 0};
    EXPECT_EQ(glm::vec3(drawnAt()[3]), glm::vec3(1, 3, 3));
    r->offsetRotation = {0, 90, 0};
    r->offsetScale = {2, 2, 2};
    const Mat4 expected = math::AffineMul(go->transform()->localToWorldMatrix(),
                                          math::TRS({0, 1, 0}, math::Euler({0, 90, 0}), {2, 2, 2}));
    EXPECT_EQ(drawnAt(), expected);
    EXPECT_EQ(r->OffsetMatrix(), math::TRS({0, 1, 0}, math::Euler({0, 90, 0}), {2, 2, 2}));
    r->offsetPosition = {0, 0, 0};
    r->offsetRotation = {0, 0, 0};
    r->offsetScale = {1, 1, 1};
    EXPECT_EQ(drawnAt(), go->transform()->localToWorldMatrix());
}

TEST_F(RenderComponents, BonePartsMoveWithTheirBones) {
    GameObject* man = GameObject::Create("man");
    GameObject* arm = GameObject::Create("LeftArm", man->transform());
    arm->transform()->SetLocalPosition({-1, 1, 0});
    auto* r = man->AddComponent<BonePartRenderer>();
    MeshPtr box = Primitives::Box();
    r->parts = {{"", box, {0, 0.5f, 0}, {0, 0, 0}, {1, 1, 1}, nullptr}, {"LeftArm", box, {0, -0.25f, 0}, {0, 0, 0}, {1, 1, 1}, nullptr}};
    r->SetSharedMaterial(RenderAssets::Instance().GetMaterial("materials/man_blue.json"));
    man->transform()->SetPosition({10, 0, 0});
    RenderQueue q;
    std::vector<DrawItem> drawn;
    r->Collect(q);
    ASSERT_EQ(q.Bodies().size(), 1u); // the whole body is one instance
    q.ExpandBodies(drawn);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(glm::vec3(drawn[0].model[3]), glm::vec3(10, 0.5f, 0));
    EXPECT_EQ(glm::vec3(drawn[1].model[3]), glm::vec3(9, 0.75f, 0));
    arm->transform()->SetLocalPosition({-1, 2, 0}); // the animator moves the bone
    q.Clear();
    drawn.clear();
    r->Collect(q);
    q.ExpandBodies(drawn);
    EXPECT_EQ(glm::vec3(drawn[1].model[3]), glm::vec3(9, 1.75f, 0));
    EXPECT_EQ(drawn[0].material, drawn[1].material); // one body material
}

// Gear under a body (a sword in the hand, a blade on the sword) is a piece of the body: not drawn
// on its own, drawn where it would have been; switched off, moved or given another material, the
// body follows on its next draw; a hidden body lets its gear draw alone.
TEST_F(RenderComponents, GearUnderABodyDrawsAsPiecesOfIt) {
    GameObject* man = GameObject::Create("man");
    GameObject* hand = GameObject::Create("Hand", man->transform());
    hand->transform()->SetLocalPosition({0.4f, 1.0f, 0});
    auto* body = man->AddComponent<BonePartRenderer>();
    MeshPtr box = Primitives::Box();
    body->parts = {{"", box, {0, 0.5f, 0}, {0, 0, 0}, {1, 1, 1}, nullptr}, {"Hand", box, {0, 0, 0}, {0, 0, 0}, {0.2f, 0.2f, 0.2f}, nullptr}};
    body->SetSharedMaterial(RenderAssets::Instance().GetMaterial("materials/man_blue.json"));
    const MaterialPtr steel = RenderAssets::Instance().GetMaterial("materials/man_red.json");
    GameObject* sword = GameObject::Create("Sword", hand->transform());
    sword->transform()->SetLocalPosition({0, 0.1f, 0.2f});
    sword->transform()->SetLocalEulerAngles({0, 0, 30});
    auto* hilt = sword->AddComponent<MeshRenderer>();
    hilt->mesh = box;
    hilt->SetSharedMaterial(steel);
    GameObject* blade = GameObject::Create("Blade", sword->transform());
    blade->transform()->SetLocalPosition({0, 0.5f, 0});
    auto* edge = blade->AddComponent<MeshRenderer>();
    edge->mesh = box;
    edge->offsetScale = {0.1f, 1.0f, 0.1f};
    edge->SetSharedMaterial(steel);
    man->transform()->SetPositionAndRotation({5, 0, 2}, math::Euler({0, 30, 0}));

    auto inActive = [](const Renderer* r) {
        for (const Renderer* x : Renderer::Active()) if (x == r) return true;
        return false;
    };
    // The rigid draws the body stands for, and each gear renderer's own draw, to compare with.
    auto drawn = [&] {
        RenderQueue q;
        body->Collect(q);
        std::vector<DrawItem> out;
        q.ExpandBodies(out);
        return out;
    };
    auto alone = [](MeshRenderer* r) {
        RenderQueue q;
        r->Collect(q);
        return q.Items().at(0).model;
    };
    auto expectNear = [](const Mat4& a, const Mat4& b) {
        for (int c = 0; c < 4; ++c) EXPECT_LT(glm::length(a[c] - b[c]), 1e-4f) << c;
    };

    std::vector<DrawItem> d = drawn();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(body->gearCount(), 2);
    EXPECT_FALSE(inActive(hilt));
    EXPECT_FALSE(inActive(edge));
    EXPECT_EQ(hilt->drawnBy(), body);
    EXPECT_EQ(d[2].material, steel.get());
    expectNear(d[2].model, alone(hilt));
    expectNear(d[3].model, alone(edge));
    ASSERT_EQ(body->shape(0)->Sections().size(), 2u) << "the body's own and the steel";

    hand->transform()->SetLocalPosition({0.5f, 1.2f, 0.1f});  // the animator moves the bone
    d = drawn();
    expectNear(d[3].model, alone(edge));

    blade->transform()->SetLocalPosition({0, 0.7f, 0});  // a script moves the gear under its bone
    d = drawn();
    ASSERT_EQ(d.size(), 4u);
    expectNear(d[3].model, alone(edge));

    blade->SetActive(false);
    d = drawn();
    EXPECT_EQ(d.size(), 3u);
    EXPECT_EQ(body->gearCount(), 1);
    blade->SetActive(true);
    d = drawn();
    EXPECT_EQ(d.size(), 4u);
    EXPECT_FALSE(inActive(edge));

    const MaterialPtr gold = RenderAssets::Instance().GetMaterial("materials/man_yellow.json");
    edge->SetSharedMaterial(gold);
    d = drawn();
    EXPECT_EQ(d[3].material, gold.get());
    EXPECT_EQ(body->shape(0)->Sections().size(), 3u);

    body->SetEnabled(false);  // a hidden body: its gear draws alone
    EXPECT_TRUE(inActive(hilt));
    EXPECT_TRUE(inActive(edge));
    EXPECT_EQ(hilt->drawnBy(), nullptr);
    body->SetEnabled(true);
    d = drawn();
    EXPECT_EQ(d.size(), 4u);
    EXPECT_FALSE(inActive(hilt));
    DestroyImmediate(blade);
    d = drawn();
    EXPECT_EQ(d.size(), 3u);

    // The sword handed to another body, which draws first: it takes the sword, this one lets it go.
    GameObject* other = GameObject::Create("other");
    auto* second = other->AddComponent<BonePartRenderer>();
    second->parts = {{"", box, {0, 0.5f, 0}, {0, 0, 0}, {1, 1, 1}, nullptr}};
    second->SetSharedMaterial(body->sharedMaterial());
    sword->transform()->SetParent(other->transform(), false);
    RenderQueue q;
    second->Collect(q);
    EXPECT_EQ(second->gearCount(), 1);
    EXPECT_EQ(hilt->drawnBy(), second);
    d = drawn();
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(body->gearCount(), 0);
    DestroyImmediate(sword);
    EXPECT_EQ(drawn().size(), 2u);
}

TEST_F(RenderComponents, BonePartsDrawTheirFarMeshesBeyondTheLodDistance) {
    GameObject* man = GameObject::Create("man");
    auto* r = man->AddComponent<BonePartRenderer>();
    MeshPtr nearBox = Primitives::Box();
    MeshPtr farBox = Primitives::Box(glm::vec3(0.9f));
    MeshPtr nose = Primitives::Sphere(0.5f, 6, 4);
    r->parts = {{"", nearBox, {0, 0.5f, 0}, {0, 0, 0}, {1, 1, 1}, farBox},
                {"", nose, {0, 1, 0.2f}, {0, 0, 0}, {0.1f, 0.1f, 0.1f}, nullptr}};  // no far mesh: left out far away
    r->SetSharedMaterial(RenderAssets::Instance().GetMaterial("materials/man_blue.json"));
    r->lodDistance = 20.0f;
    // Camera at the origin, the man walking away from it and back; 5 % either side of 20 m holds the level.
    struct Case { float z; int level; size_t parts; };
    const Case walk[] = {{5, 0, 2}, {20.5f, 0, 2}, {21.5f, 1, 1}, {40, 1, 1}, {19.5f, 1, 1}, {18.5f, 0, 2}};
    RenderQueue q;
    for (const Case& c : walk) {
        SCOPED_TRACE(c.z);
        man->transform()->SetPosition({0, 0, c.z});
        q.Clear();
        q.SetLodOrigin({0, 0, 0});
        r->Collect(q);
        EXPECT_EQ(r->lodLevel(), c.level);
        std::vector<DrawItem> drawn;
        q.ExpandBodies(drawn);
        ASSERT_EQ(drawn.size(), c.parts);
        EXPECT_EQ(drawn[0].mesh, c.level == 0 ? nearBox.get() : farBox.get());
    }
    // No camera this frame (tools, a scene without one): the near meshes.
    man->transform()->SetPosition({0, 0, 100});
    q.Clear();
    q.ClearLodOrigin();
    r->Collect(q);
    EXPECT_EQ(r->lodLevel(), 0);
    std::vector<DrawItem> drawn;
    q.ExpandBodies(drawn);
    EXPECT_EQ(drawn.size(), 2u);
}

// Particle systems come and go with a crowd's members (a boost trail each): a disable costs O(1)
// and the list read next holds the enabled ones once, in enable order; unread, it does not grow.
TEST_F(RenderComponents, ParticleSystemsListKeepsOrderAndStaysSmall) {
    std::vector<ParticleSystem*> p;
    for (int i = 0; i < 4; ++i) p.push_back(GameObject::Create("fx")->AddComponent<ParticleSystem>());
    auto all = [] {
        std::vector<const ParticleSystem*> out;
        for (const ParticleSystem* x : ParticleSystem::All()) out.push_back(x);
        return out;
    };
    ASSERT_EQ(all(), (std::vector<const ParticleSystem*>{p[0], p[1], p[2], p[3]}));
    p[1]->SetEnabled(false);
    p[2]->gameObject()->SetActive(false);
    p[1]->SetEnabled(true);
    EXPECT_EQ(all(), (std::vector<const ParticleSystem*>{p[0], p[3], p[1]}));
    DestroyImmediate(p[0]->gameObject());
    p[3]->SetEnabled(false);
    EXPECT_EQ(all(), (std::vector<const ParticleSystem*>{p[1]}));
    const size_t room = ParticleSystem::All().capacity();
    for (int i = 0; i < 100000; ++i) {
        p[1]->SetEnabled(false);
        p[1]->SetEnabled(true);
    }
    EXPECT_LE(ParticleSystem::All().capacity(), std::max<size_t>(room, 256));
    EXPECT_EQ(all(), (std::vector<const ParticleSystem*>{p[1]}));
}

// A crowd's trails sit idle most of a run: the frame simulates and draws only the systems playing
// or with particles in flight, and one joins them again when played, emitted or enabled while playing.
TEST_F(RenderComponents, OnlySystemsWithSomethingToDoAreSimulated) {
    auto live = [] {
        std::vector<const ParticleSystem*> out;
        for (const ParticleSystem* x : ParticleSystem::Live())
            if (x) out.push_back(x);
        return out;
    };
    RenderSystem system(std::make_unique<NullBackend>());
    auto* a = GameObject::Create("a")->AddComponent<ParticleSystem>();  // plays on awake
    auto* b = GameObject::Create("b")->AddComponent<ParticleSystem>();
    b->Clear();
    EXPECT_EQ(live(), (std::vector<const ParticleSystem*>{a}));
    b->startLifetime = 0.5f;
    b->Emit(3);
    EXPECT_EQ(live(), (std::vector<const ParticleSystem*>{a, b}));
    const auto& walked = Renderer::Active();
    EXPECT_EQ(std::count(walked.begin(), walked.end(), b), 0) << "drawn from Live(), not walked with every renderer";
    system.Animate(0.25f);
    EXPECT_EQ(b->particleCount(), 3) << "simulated, not yet dead";
    system.Animate(0.3f);
    EXPECT_EQ(b->particleCount(), 0);
    EXPECT_EQ(live(), (std::vector<const ParticleSystem*>{a})) << "b has nothing left to do";
    system.Animate(1.0f);  // a's cycle ends; its last particles are still in flight
    EXPECT_FALSE(a->isEmitting());
    EXPECT_EQ(live(), (std::vector<const ParticleSystem*>{a}));
    system.Animate(1.0f);
    system.Animate(0.1f);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(live().empty());

    b->SetEnabled(false);
    b->Play(false);  // played while disabled: not simulated until enabled
    EXPECT_TRUE(live().empty());
    b->SetEnabled(true);
    EXPECT_EQ(live(), (std::vector<const ParticleSystem*>{b}));
    b->gameObject()->SetActive(false);
    EXPECT_TRUE(live().empty());
    a->Play();
    a->Clear();
    EXPECT_TRUE(live().empty());
}

TEST_F(RenderComponents, ParticlesPlayStopAndEndOnTheirOwn) {
    GameObject* go = GameObject::Create("fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isPlaying()); // plays on awake by default
    ps->Clear();
    // No steady emission, so the counts below come from the bursts alone, each given as a time and
    // a number of particles.
    ps->rateOverTime = 0;
    ps->bursts = {{0.0f, 12}, {0.5f, 5}};
    ps->startLifetime = 0.3f;
    ps->duration = 0.6f;
    ps->seed = 3;
    // After Clear() a step neither plays nor emits, though a burst is due at 0 s. It takes Play()
    // to start again.
    Step();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);

    ps->Play();
    // The clock runs 0.05, 0.35, 0.55, 0.90. The 12 particles live 0.3 s and are gone by 0.35; the
    // 5 born around 0.5 are gone by 0.90, which is also past the duration of 0.6.
    ps->Simulate(0.05f);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 12);
    ps->Simulate(0.3f); // the first burst dies
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Simulate(0.2f); // second burst at 0.5 s
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Simulate(0.35f); // cycle over, last particles dead: not looping, so it stops by itself
    ps->Simulate(0.01f);
    EXPECT_FALSE(ps->isPlaying());

    ps->Play();
    ps->Simulate(0.05f);
    EXPECT_EQ(ps->particleCount(), 12);
    ps->Stop(); // stops emitting; particles in flight live on
    EXPECT_FALSE(ps->isPlaying());
    // This takes the clock to 0.55, past the second burst at 0.5 s. A count of 0 shows both that
    // the old particles ran out and that the stopped system did not fire it.
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isEmitting());
}

// Bursts are looked at only while some are still to come: one added while playing fires in its
// cycle, and a looping system's bursts come again in every cycle.
TEST_F(RenderComponents, BurstsAddedWhilePlayingFireAndLoopingOnesComeEveryCycle) {
    auto* ps = GameObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->Clear();
    ps->rateOverTime = 0;
    ps->bursts = {{0.0f, 3}};
    ps->duration = 0.5f;
    ps->looping = true;
    ps->startLifetime = 0.1f;
    ps->seed = 5;
    ps->Play();
    ps->Simulate(0.05f);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 0) << "the first burst is over";
    ps->bursts.push_back({0.3f, 2});  // edited while playing
    ps->Simulate(0.2f);               // 0.35 s
    EXPECT_EQ(ps->particleCount(), 2);
    ps->Simulate(0.2f);  // past the end of the cycle: the next one begins at 0.05 s
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Simulate(0.3f);  // 0.35 s into the second cycle
    EXPECT_EQ(ps->particleCount(), 2) << "the burst at 0.3 s again";
}

TEST_F(RenderComponents, ParticlesSpawnWithGravityAndFaceTheCamera) {
    GameObject* go = GameObject::Create("fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->Clear();
    ps->rateOverTime = 0;
    ps->bursts = {{0.0f, 4}};
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    ps->startLifetime = 2;
    ps->Play();
    ps->Simulate(0.01f); // born
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 4);
    for (const auto& p : ps->particles()) {
        EXPECT_LT(p.position.y, -1.0f); // fell under gravity
    }
    RenderQueue q;
    q.SetBillboard(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    ps->Collect(q);
    std::vector<DrawItem> quads;
    q.ExpandSprites(quads);
    ASSERT_EQ(quads.size(), 4u);
    // The quad's front (-Z) turns with the camera: camera looks along +X, quad faces -X.
    glm::vec3 front = glm::normalize(glm::vec3(quads[0].model * glm::vec4(0, 0, -1, 0)));
    EXPECT_NEAR(front.x, -1.0f, 1e-4f);
}

TEST_F(RenderComponents, MainCameraPrefersTheTagThenTheFlag) {
    auto* first = GameObject::Create("first")->AddComponent<Camera>();
    auto* flagged = GameObject::Create("flagged")->AddComponent<Camera>();
    flagged->isMain = true;
    // `first` was created earlier, so this shows that the flag outranks creation order.
    EXPECT_EQ(Camera::main(), flagged);
    GameObject* tagged = GameObject::Create("tagged");
    tagged->SetTag("MainCamera");
    auto* t = tagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), t);
    // Switching off the object and, below, only the component both take a camera out of the
    // choice, which then falls to the next rule.
    tagged->SetActive(false);
    EXPECT_EQ(Camera::main(), flagged);
    flagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
}

TEST_F(RenderComponents, InactiveObjectsAreNotDrawn) {
    RenderSystem system(std::make_unique<NullBackend>());
    // Once added, the system renders as part of Step(), which is what refreshes the stats.
    Engine::Get().AddSystem(&system);
    GameObject* cam = GameObject::Create("cam");
    cam->transform()->SetPosition({0, 0, -5});
    cam->AddComponent<Camera>();
    GameObject* box = GameObject::Create("box");
    auto* r = box->AddComponent<MeshRenderer>();
    r->mesh = Primitives::Box();
    r->SetSharedMaterial(RenderAssets::Instance().GetMaterial("materials/marker.json"));
    Step();
    EXPECT_EQ(system.stats().visible, 1u);
    box->SetActive(false);
    Step();
    EXPECT_EQ(system.stats().visible, 0u);
    // The object is switched back on first, so that the disabled component alone has to hide the
    // box.
    box->SetActive(true);
    r->SetEnabled(false);
    Step();
    EXPECT_EQ(system.stats().visible, 0u);
    // The engine was given the address of a local, so it must let go before `system` is destroyed.
    Engine::Get().RemoveSystem(&system);
}

// A body takes its gear in while the frame's renderers are being walked, blanking the gear's
// entry ahead: the walk goes on past it (it once read the blank and crashed), and the gear is
// drawn once, in the body.
TEST_F(RenderComponents, ABodyTakingItsGearInMidFrameDrawsItOnce) {
    RenderSystem system(std::make_unique<NullBackend>());
    Engine::Get().AddSystem(&system);
    GameObject* cam = GameObject::Create("cam");
    cam->transform()->SetPosition({0, 1, -6});
    cam->AddComponent<Camera>();
    GameObject* man = GameObject::Create("man");
    GameObject* hand = GameObject::Create("Hand", man->transform());
    auto* body = man->AddComponent<BonePartRenderer>();
    body->parts = {{"", Primitives::Box(), {0, 0.5f, 0}, {0, 0, 0}, {1, 1, 1}, nullptr}};
    body->SetSharedMaterial(RenderAssets::Instance().GetMaterial("materials/man_blue.json"));
    GameObject* sword = GameObject::Create("Sword", hand->transform());
    auto* blade = sword->AddComponent<MeshRenderer>();  // behind the body in the walk, as a template wakes
    blade->mesh = Primitives::Box();
    blade->SetSharedMaterial(RenderAssets::Instance().GetMaterial("materials/man_red.json"));
    GameObject* after = GameObject::Create("after");  // and another renderer behind it
    auto* box = after->AddComponent<MeshRenderer>();
    box->mesh = Primitives::Box();
    box->SetSharedMaterial(RenderAssets::Instance().GetMaterial("materials/marker.json"));
    Step();
    Step();
    EXPECT_EQ(body->gearCount(), 1);
    EXPECT_EQ(system.stats().visible, 2u) << "the body with its sword, and the box";
    Engine::Get().RemoveSystem(&system);
}

// A crowd's blob shadows are drawn by their bodies, not walked as renderers of their own: one disc
// a frame wherever it is drawn from, on its own again while the body is off.
TEST_F(RenderComponents, ABodyDrawsTheBlobShadowOnItsObjectOncePerFrame) {
    RenderSystem system(std::make_unique<NullBackend>());
    Engine::Get().AddSystem(&system);
    GameObject* cam = GameObject::Create("cam");
    cam->transform()->SetPosition({0, 1, -6});
    cam->AddComponent<Camera>();
    GameObject* man = GameObject::Create("man");
    man->transform()->SetPosition({0.5f, 0.3f, 1.0f});
    auto* shadow = man->AddComponent<BlobShadow>();  // ahead of the body in the walk: drawn before it takes it in
    shadow->radius = 0.4f;
    auto* body = man->AddComponent<BonePartRenderer>();
    body->parts = {{"", Primitives::Box(), {0, 0.5f, 0}, {0, 0, 0}, {1, 1, 1}, nullptr}};
    body->SetSharedMaterial(RenderAssets::Instance().GetMaterial("materials/man_blue.json"));
    auto walked = [&] {
        const auto& active = Renderer::Active();
        return std::find(active.begin(), active.end(), shadow) != active.end();
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool walked;
        uint32_t visible;  // the body and the disc
    };
    const std::vector<Case> cases = {
        {"first frame: taken in mid-walk after drawing", [] {}, false, 2},
        {"drawn by the body", [] {}, false, 2},
        {"body off: on its own", [&] { body->SetEnabled(false); }, true, 1},
        {"body on again", [&] { body->SetEnabled(true); }, false, 2},
        {"shadow off", [&] { shadow->SetEnabled(false); }, false, 1},
        {"shadow on again", [&] { shadow->SetEnabled(true); }, false, 2},
    };
    for (const Case& c : cases) {
        c.change();
        Step();
        EXPECT_EQ(walked(), c.walked) << c.what;
        EXPECT_EQ(system.stats().visible, c.visible) << c.what;
    }
    // The disc lies where the shadow itself would put it.
    RenderQueue q;
    body->Collect(q);
    std::vector<DrawItem> drawn;
    q.ExpandSprites(drawn);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(glm::vec3(drawn[0].model[3]), glm::vec3(0.5f, 0.02f, 1.0f));
    EXPECT_FLOAT_EQ(drawn[0].model[0][0], 0.8f);
    Engine::Get().RemoveSystem(&system);
}

TEST_F(RenderComponents, BlobShadowDarkensTheGroundUnderACharacter) {
    ROOKMARCH_REQUIRE_GL(gl, 64, 64);
    RenderSystem system(std::move(gl));
    GameObject* cam = GameObject::Create("cam");
    cam->transform()->SetPosition({0, 6, 0});
    cam->transform()->SetEulerAngles({90, 0, 0}); // looking straight down
    // Matches the square 64 by 64 target.
    cam->AddComponent<Camera>()->aspectOverride = 1.0f;
    GameObject::Create("sun")->AddComponent<Light>();
    auto* ground = GameObject::Create("ground")->AddComponent<MeshRenderer>();
    ground->mesh = Primitives::Plane(20, 20);
    ground->SetSharedMaterial(RenderAssets::Instance().GetMaterial("materials/skin.json"));
    GameObject* man = GameObject::Create("man");
    man->transform()->SetPosition({0, 1, 0});
    // The man has no mesh of his own, so nothing but the shadow can change the ground seen below
    // him.
    man->AddComponent<BlobShadow>()->radius = 1.0f;
    // Fog is a global setting, turned off so that it cannot tint the compared pixels, and put back
    // at the end.
    RenderSettings::fog = false;
    system.Render();
    Image img;
    std::string err;
    ASSERT_TRUE(system.backend().ReadPixels(img, err)) << err;
    const uint8_t* centre = img.At(32, 32);
    const uint8_t* edge = img.At(2, 2);
    // Pixel (32, 32) looks straight down at the man's feet and (2, 2) at the ground near a corner.
    // The first channel must be more than 20 steps darker in the middle; the sum is done in int,
    // so it cannot wrap.
    EXPECT_LT(centre[0] + 20, edge[0]);
    RenderSettings::ResetToDefaults();
}

} // namespace
} // namespace engine
