// The decal painter: splashes lie flat where their rays land, the ring never grows, and decals of
// one template and colour share a material.
#include "EffectsTestFixture.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQueue.h"
#include "game/effects/DecalPainter.h"

#include <set>
#include <string>

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

// Two colours, so that sharing by colour can be told from sharing by template.
const Color kRed{0.6f, 0.05f, 0.05f, 0.9f};
const Color kSoot{0.1f, 0.1f, 0.1f, 0.8f};

// Gives each test a ground to splash on and a cleared DecalPainter::Instance. The instance is
// static and outlives a test, so it is reset on both sides; a painter left in it would make the
// next one report a second painter.
class DecalPainterTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        DecalPainter::Instance.Reset();
        // Ground whose top is y = 0.
        GameObject* ground = GameObject::Create("Ground");
        ground->SetLayer(engine::Layers::NameToLayer("Ground"));
        // One unit high and centred at -0.5, the box ends at y = 0; it reaches 20 units each way,
        // well past the points painted here.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->transform()->SetLocalScale({40, 1, 40});
        ground->AddComponent<engine::BoxCollider>();
    }
    void TearDown() override {
        DecalPainter::Instance.Reset();
        EffectsTest::TearDown();
    }

    // A painter as a scene would hold it; `setup` changes its fields before it wakes.
    template <typename Fn>
    DecalPainter* MakePainter(Fn&& setup) {
        GameObject* parent = GameObject::Create("Decals");
        GameObject* go = GameObject::Create("DecalPainter");
        // The object sleeps while its fields are filled, because the painter reads them as it
        // wakes. SetActive(true) then builds the ring from the finished settings, or reports what
        // is wrong with them.
        go->SetActive(false);
        auto* p = go->AddComponent<DecalPainter>();
        p->PaintDecalPrefabs = {{"templates/decals/decal_splat_a.json"}};
        p->DecalsParent = parent->transform();
        p->layers = {"Ground"};
        // Runs after the defaults above, so a test can replace any of them.
        setup(*p);
        go->SetActive(true);
        return p;
    }
    DecalPainter* MakePainter() { return MakePainter([](DecalPainter&) {}); }

    // Decals now showing.
    static int Shown(const DecalPainter& p) {
        // Goes over the whole ring and not just the painted decals, so a slot that woke without
        // being painted would be counted too.
        int n = 0;
        for (int i = 0; i < p.slotCount(); ++i) n += p.DecalAt(i)->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(DecalPainterTest, NoDropsPaintsNothing) {
    DecalPainter* painter = MakePainter();
    // Negative counts must act like zero, not as a loop that never ends or a ring index below
    // zero.
    for (int drops : {0, -1, -50}) {
        painter->Paint({0, 0.4f, 0}, kRed, drops, 1.0f);
        EXPECT_EQ(painter->paintedCount(), 0) << drops;
    }
    EXPECT_EQ(Shown(*painter), 0);
}

TEST_F(DecalPainterTest, DecalsLieFlatOnTheGroundWithinReach) {
    DecalPainter* painter = MakePainter();
    const Vec3 at{2.0f, 0.4f, -3.0f};
    painter->Paint(at, kRed, 40, 1.0f);
    ASSERT_GE(painter->paintedCount(), 36);  // a drop gives up only when none of its rays lands
    // DecalAt takes a slot number. It matches the painting order only while the ring has not
    // wrapped, which holds here because the ring has more slots than the 40 drops.
    for (int i = 0; i < painter->paintedCount(); ++i) {
        const engine::Transform* d = painter->DecalAt(i);
        SCOPED_TRACE("decal " + std::to_string(i));
        EXPECT_TRUE(d->gameObject()->activeSelf());
        EXPECT_EQ(d->parent(), painter->DecalsParent.Get());
        const Vec3 p = d->position();
        EXPECT_NEAR(p.y, 0.0f, 1e-3f);
        // Measured from the paint point, 0.4 above the ground, so this bounds the length of the
        // ray and not just the distance along the ground.
        EXPECT_LE(glm::length(p - at), painter->SplashRange + 1e-3f);
        // Its back (-z) along the ground's normal: the face looks up.
        const Vec3 back = d->rotation() * Vec3{0, 0, -1};
        EXPECT_NEAR(back.y, 1.0f, 1e-3f);
        const float s = d->localScale().x;
        EXPECT_GE(s, painter->MinScale - 1e-4f);
        EXPECT_LE(s, painter->MaxScale + 1e-4f);
        // One scale is drawn for both axes of the decal's plane, so the splash keeps its
        // proportions; z stays at 1.
        EXPECT_FLOAT_EQ(d->localScale().y, s);
        EXPECT_FLOAT_EQ(d->localScale().z, 1.0f);
    }
}

TEST_F(DecalPainterTest, ScaleBonusMultipliesTheDrawnScaleInTheGroundPlaneOnly) {
    // Equal limits take the chance out of the drawn scale, so the result is exact: 1.5 x 2 = 3.
    DecalPainter* painter = MakePainter([](DecalPainter& p) { p.MinScale = p.MaxScale = 1.5f; });
    painter->Paint({0, 0.4f, 0}, kRed, 1, 2.0f);
    ASSERT_EQ(painter->paintedCount(), 1);
    const Vec3 s = painter->DecalAt(0)->localScale();
    EXPECT_FLOAT_EQ(s.x, 3.0f);
    EXPECT_FLOAT_EQ(s.y, 3.0f);
    EXPECT_FLOAT_EQ(s.z, 1.0f);
}

TEST_F(DecalPainterTest, RingNeverGrowsAndReusesItsOldestDecal) {
    // Size 1 reuses its only slot on every paint after the first, 7 wraps after a few, and 300
    // shows that a long ring behaves the same.
    for (int size : {1, 7, 300}) {
        SCOPED_TRACE("PoolSize " + std::to_string(size));
        // Enough rays that every drop lands: each Paint here lays exactly one decal.
        DecalPainter* painter = MakePainter([&](DecalPainter& p) { p.PoolSize = size; p.raysPerDrop = 64; });
        engine::Transform* parent = painter->DecalsParent.Get();
        // The whole ring is there from the start, asleep.
        ASSERT_EQ(painter->slotCount(), size);
        EXPECT_EQ(parent->childCount(), size);
        EXPECT_EQ(Shown(*painter), 0);
        std::vector<engine::Transform*> slots;
        // The slots are remembered before anything is painted, so the checks after the loop can
        // tell a reused object from a replaced one.
        for (int i = 0; i < size; ++i) slots.push_back(painter->DecalAt(i));

        // Counted once the ring exists, so any object that painting itself created would show up
        // as a difference.
        const int objectsBefore = engine::Engine::Get().scenes().activeScene()->objectCount();
        Vec3 firstAt{0.0f};
        for (int n = 1; n <= size + 1; ++n) {
            painter->Paint({0, 0.1f, 0}, kRed, 1, 1.0f);
            ASSERT_EQ(painter->paintedCount(), n);
            if (n == 1) firstAt = slots[0]->position();
            EXPECT_EQ(Shown(*painter), std::min(n, size));
            // The index is the slot the next decal takes, while paintedCount keeps rising past the
            // ring's size. With 7 slots the eighth paint leaves 7 showing, a count of 8 and an
            // index of 8 % 7 = 1.
            EXPECT_EQ(painter->currentPoolIndex(), n % size);
        }
        // Decal size + 1 took the first one's slot, and its object: the first decal moved away.
        EXPECT_EQ(painter->DecalAt(0), slots[0]);
        EXPECT_NE(slots[0]->position(), firstAt);
        for (int i = 0; i < size; ++i) EXPECT_EQ(painter->DecalAt(i), slots[static_cast<size_t>(i)]);
        EXPECT_EQ(parent->childCount(), size);
        EXPECT_EQ(engine::Engine::Get().scenes().activeScene()->objectCount(), objectsBefore);
        // Removed at once so that the next size starts without this ring's objects, and the
        // instance is cleared so that its painter is not taken for a second one.
        engine::DestroyImmediate(painter->gameObject());
        engine::DestroyImmediate(parent->gameObject());
        DecalPainter::Instance.Reset();
    }
}

TEST_F(DecalPainterTest, OneMaterialPerTemplateMaterialAndColour) {
    DecalPainter* painter = MakePainter();
    painter->Paint({0, 0.4f, 0}, kRed, 1, 1.0f);
    painter->Paint({1, 0.4f, 0}, kRed, 1, 1.0f);
    painter->Paint({2, 0.4f, 0}, kSoot, 1, 1.0f);
    ASSERT_EQ(painter->paintedCount(), 3);
    // Hands back the material object itself, so the comparisons below ask whether two decals share
    // one object, not whether two materials look alike.
    auto material = [&](int i) {
        return painter->DecalAt(i)->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    };
    EXPECT_EQ(material(0), material(1));
    EXPECT_NE(material(0), material(2));
    EXPECT_EQ(material(0)->color(), kRed);
    EXPECT_EQ(material(2)->color(), kSoot);
    // Three decals but two colours: the second red splash found the material made for the first.
    ASSERT_EQ(painter->sharedMaterials().size(), 2u);
    // The template's own material is left as it was, and every decal still batches with its kind.
    const auto original = engine::AssetDatabase::Get().Load<engine::Material>("materials/decal_splat_a.json");
    // The tint sits on a copy that keeps the template material's name. Colour takes no part in the
    // batch key, so red and soot decals can still be drawn together.
    EXPECT_EQ(original->color(), Color::White());
    EXPECT_EQ(material(0)->BatchKey(), material(2)->BatchKey());
    EXPECT_EQ(material(0)->Name(), original->Name());
}

TEST_F(DecalPainterTest, TwoTemplatesShareNothingButTheirColour) {
    DecalPainter* painter = MakePainter([](DecalPainter& p) {
        p.PaintDecalPrefabs = {{"templates/decals/decal_splat_a.json"}, {"templates/decals/decal_splat_b.json"}};
    });
    // Enough drops for both templates to come up. The set holds material pointers, so decals
    // sharing a material count once.
    painter->Paint({0, 0.4f, 0}, kRed, 60, 1.0f);
    std::set<const engine::Material*> used;
    for (int i = 0; i < painter->paintedCount(); ++i)
        used.insert(painter->DecalAt(i)->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial().get());
    EXPECT_EQ(used.size(), 2u);  // both templates are drawn, each with one shared red material
    EXPECT_EQ(painter->sharedMaterials().size(), 2u);
}

TEST_F(DecalPainterTest, NothingInReachGivesNoDecalAndEndsTheDropQuickly) {
    // Few rays per drop keep the failing search short: four drops of five rays make at most
    // twenty.
    DecalPainter* painter = MakePainter([](DecalPainter& p) { p.raysPerDrop = 5; });
    painter->Paint({0, 30.0f, 0}, kRed, 4, 1.0f);  // far above the ground
    EXPECT_EQ(painter->paintedCount(), 0);
    EXPECT_EQ(Shown(*painter), 0);
}

TEST_F(DecalPainterTest, WakeReportsAMissingListAndASecondPainter) {
    // Capturing starts before any painter is made, because both messages are logged while a
    // painter wakes.
    engine::LogCapture log;
    // The painter still registers itself without a list, which is why the next one is reported as
    // the second.
    MakePainter([](DecalPainter& p) { p.PaintDecalPrefabs.clear(); });
    EXPECT_EQ(log.Count("Missing Paint decals prefabs!"), 1);
    EXPECT_EQ(log.Count("More than one Painter has been instanciated in this scene!"), 0);
    DecalPainter* second = MakePainter();
    EXPECT_EQ(log.Count("More than one Painter has been instanciated in this scene!"), 1);
    // The newest painter takes over the instance.
    EXPECT_EQ(DecalPainter::Instance.Get(), second);
}

// The decals draw as one ring mesh per shared material, not one item each: every painted slot's
// vertices are its decal's template mesh where the decal lies, a repainted slot leaves its old
// ring, and the render queue holds one item per ring whatever the number of decals.
TEST_F(DecalPainterTest, DecalsDrawAsOneRingMeshPerSharedMaterial) {
    DecalPainter* painter = MakePainter([](DecalPainter& p) { p.PoolSize = 4; p.raysPerDrop = 64; });
    painter->Paint({0, 0.4f, 0}, kRed, 3, 1.0f);
    painter->Paint({1, 0.4f, 0}, kSoot, 1, 1.0f);
    ASSERT_EQ(painter->paintedCount(), 4);
    ASSERT_EQ(painter->ringCount(), 2);
    auto decalRenderer = [&](int slot) { return painter->DecalAt(slot)->gameObject()->GetComponent<engine::MeshRenderer>(); };
    // Where slot `slot` of a ring draws, against its decal drawn on its own.
    auto expectSlotDrawn = [&](int ring, int slot, bool drawn) {
        SCOPED_TRACE("ring " + std::to_string(ring) + " slot " + std::to_string(slot));
        const engine::MeshRenderer* d = decalRenderer(slot);
        const engine::Mat4 model = engine::math::AffineMul(d->transform()->localToWorldMatrix(), d->OffsetMatrix());
        const engine::Mat4 ringModel = painter->RingRenderer(ring)->transform()->localToWorldMatrix();
        const auto& src = d->mesh->Vertices();
        const auto& dst = painter->RingMesh(ring)->Vertices();
        ASSERT_EQ(dst.size(), src.size() * 4);
        float area = 0.0f;
        for (size_t i = 0; i < src.size(); ++i) {
            const Vec3 want = Vec3(model * engine::Vec4(src[i].position, 1.0f));
            const Vec3 got = Vec3(ringModel * engine::Vec4(dst[src.size() * slot + i].position, 1.0f));
            if (drawn) {
                EXPECT_LT(glm::length(want - got), 1e-4f);
            }
            area += glm::length(got - Vec3(ringModel * engine::Vec4(dst[src.size() * slot].position, 1.0f)));
        }
        if (!drawn) {
            EXPECT_EQ(area, 0.0f) << "folded to a point";
        }
    };
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_FALSE(decalRenderer(slot)->enabled()) << "a decal does not draw itself";
        expectSlotDrawn(slot < 3 ? 0 : 1, slot, true);
        expectSlotDrawn(slot < 3 ? 1 : 0, slot, false);
    }
    EXPECT_EQ(painter->RingRenderer(0)->sharedMaterial(), painter->sharedMaterials()[0]);
    EXPECT_EQ(painter->RingRenderer(1)->sharedMaterial(), painter->sharedMaterials()[1]);
    // Slot 0's decal comes back soot: it leaves the red ring for the soot one.
    painter->Paint({2, 0.4f, 0}, kSoot, 1, 1.0f);
    expectSlotDrawn(0, 0, false);
    expectSlotDrawn(1, 0, true);
    expectSlotDrawn(1, 3, true);
    // One item per ring reaches the queue, whatever the number of decals.
    engine::RenderQueue queue;
    const auto& active = engine::Renderer::Active();
    for (size_t i = 0; i < active.size(); ++i)
        if (engine::Renderer* r = active[i]) r->Collect(queue);
    int ringItems = 0;
    for (const engine::DrawItem& item : queue.Items()) ringItems += item.mesh == painter->RingMesh(0) || item.mesh == painter->RingMesh(1);
    EXPECT_EQ(ringItems, 2);
    EXPECT_EQ(queue.Size(), 2u);
}

TEST_F(DecalPainterTest, BadSettingsAreDataErrorsNamingFileAndField) {
    // One bad setting and the two pieces of text its error must contain: the file at fault and the
    // field in it. The setup is a plain function pointer, so its lambdas cannot capture anything.
    struct Case {
        const char* what;
        void (*setup)(DecalPainter&);
        const char* file;
        const char* field;
    };
    // The ring sizes lie just outside the accepted range, at 0 and kMaxPoolSize + 1. Faults in the
    // painter's own fields are reported against the scene, while a template without a renderer is
    // reported against the template's file. In the layer case "Ground" is valid, so the error must
    // name index 1.
    const Case cases[] = {
        {"empty ring", [](DecalPainter& p) { p.PoolSize = 0; }, "scenes/", "DecalPainter.PoolSize"},
        {"huge ring", [](DecalPainter& p) { p.PoolSize = DecalPainter::kMaxPoolSize + 1; }, "scenes/", "DecalPainter.PoolSize"},
        {"scales out of order", [](DecalPainter& p) { p.MinScale = 2; p.MaxScale = 1; }, "scenes/", "DecalPainter.MinScale"},
        {"no reach", [](DecalPainter& p) { p.SplashRange = 0; }, "scenes/", "DecalPainter.SplashRange"},
        {"unknown layer", [](DecalPainter& p) { p.layers = {"Ground", "Lava"}; }, "scenes/", "DecalPainter.layers[1]"},
        {"template without a renderer", [](DecalPainter& p) { p.PaintDecalPrefabs = {{"templates/managers/data_manager.json"}}; },
         "templates/managers/data_manager.json", "components"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakePainter(c.setup);
        // Waking the painter does not throw into the test; the engine holds the error until it is
        // collected here.
        const auto error = engine::Engine::Get().TakeDataError();
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(c.file), std::string::npos) << *error;
        EXPECT_NE(error->find(c.field), std::string::npos) << *error;
        // The failed painter's object is still in the scene, so the instance is cleared to let the
        // next case start as a first painter.
        DecalPainter::Instance.Reset();
    }
}

}  // namespace
