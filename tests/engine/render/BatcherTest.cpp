// Draw order of the batcher: opaque first (grouped for batching), then blended back to front;
// culling, grouping into instanced draws, and reuse across frames.
#include "engine/render/Batcher.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Shader.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace engine;

std::shared_ptr<Material> MakeMaterial(const char* name, BlendMode blend, int order = -1) {
    auto m = std::make_shared<Material>(name, nullptr);
    m->SetBlend(blend);
    if (order >= 0) m->SetRenderOrder(order);
    return m;
}

TEST(Batcher, BlendedDrawsComeAfterEveryOpaqueOneBackToFront) {
    const MeshPtr quad = Primitives::Quad();
    const auto ground = MakeMaterial("ground", BlendMode::Opaque);
    const auto smoke = MakeMaterial("smoke", BlendMode::Alpha);
    const auto glow = MakeMaterial("glow", BlendMode::Additive);
    const auto early = MakeMaterial("early", BlendMode::Opaque, 1000);
    const CameraView camera = CameraView::Perspective({0, 0, 0}, glm::quat(1, 0, 0, 0), 60.0f, 1.0f, 0.1f, 500.0f);
    auto at = [](float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, z)); };

    RenderQueue queue;
    // Submitted in the worst order: blended things first, the near one before the far one.
    queue.Add(quad.get(), smoke.get(), at(5));
    queue.Add(quad.get(), glow.get(), at(20));
    queue.Add(quad.get(), ground.get(), at(30));
    queue.Add(quad.get(), smoke.get(), at(40));
    queue.Add(quad.get(), early.get(), at(50));

    Batcher batcher;
    FrameStats stats;
    batcher.Build(queue, camera, stats);
    std::vector<const Material*> order;
    std::vector<float> depth;
    for (const Batch& b : batcher.Batches())
        for (uint32_t i = 0; i < b.instanceCount; ++i) {
            order.push_back(b.material);
            depth.push_back(batcher.Instances()[b.firstInstance + i].model[3][2]);
        }
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], early.get());   // render order 1000
    EXPECT_EQ(order[1], ground.get());  // 2000
    // The blended ones (3000), farthest first.
    EXPECT_EQ(depth[2], 40.0f);
    EXPECT_EQ(depth[3], 20.0f);
    EXPECT_EQ(depth[4], 5.0f);
}

}  // namespace

namespace {

using namespace engine;

glm::mat4 At(float x, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, z)); }

struct BatcherTest : ::testing::Test {
    ShaderPtr shader = std::make_shared<Shader>("s", "", "");
    MeshPtr box = Primitives::Box();
    MeshPtr sphere = Primitives::Sphere(0.5f, 8, 6);
    Material red{"red", shader};
    Material blue{"blue", shader};
    Material glass{"glass", shader};
    // Looks along +Z from the origin.
    CameraView camera = CameraView::Perspective(glm::vec3(0.0f), glm::quat(1, 0, 0, 0), 60.0f, 1.0f, 0.3f, 200.0f);
    Batcher batcher;
    FrameStats stats;

    void SetUp() override {
        blue.SetMainTexture(Texture::Solid("b", {0, 0, 1, 1}));  // its own draw, not only its own colour
        glass.SetBlend(BlendMode::Alpha);
    }
};

TEST_F(BatcherTest, OpaqueGroupsKeepQueueOrderAndBlendedComeLastBackToFront) {
    RenderQueue q;
    q.Add(box.get(), &glass, At(0, 5));     // 0: blended, near
    q.Add(box.get(), &red, At(1, 10));      // 1
    q.Add(sphere.get(), &blue, At(2, 10));  // 2
    q.Add(box.get(), &red, At(3, 10));      // 3: joins item 1's draw
    q.Add(box.get(), &red, At(0, -10));     // 4: behind the camera
    q.Add(box.get(), &glass, At(0, 30));    // 5: blended, far
    q.Add(sphere.get(), &blue, At(4, 10));  // 6
    batcher.Build(q, camera, stats);

    EXPECT_EQ(stats.submitted, 7u);
    EXPECT_EQ(stats.culled, 1u);
    EXPECT_EQ(stats.visible, 6u);
    const auto& batches = batcher.Batches();
    ASSERT_EQ(batches.size(), 3u);
    // Two opaque draws (in the order of their material and mesh keys), then one of the glass, far to near.
    const Batch* redBoxes = batches[0].material == &red ? &batches[0] : &batches[1];
    const Batch* blueSpheres = batches[0].material == &red ? &batches[1] : &batches[0];
    EXPECT_EQ(redBoxes->mesh, box.get());
    EXPECT_EQ(redBoxes->instanceCount, 2u);
    EXPECT_EQ(blueSpheres->mesh, sphere.get());
    EXPECT_EQ(blueSpheres->instanceCount, 2u);
    EXPECT_EQ(batches[2].material, &glass);
    EXPECT_EQ(batches[2].instanceCount, 2u);
    const auto& inst = batcher.Instances();
    EXPECT_FLOAT_EQ(inst[redBoxes->firstInstance].model[3].x, 1.0f);
    EXPECT_FLOAT_EQ(inst[redBoxes->firstInstance + 1].model[3].x, 3.0f);
    EXPECT_FLOAT_EQ(inst[blueSpheres->firstInstance].model[3].x, 2.0f);
    EXPECT_FLOAT_EQ(inst[blueSpheres->firstInstance + 1].model[3].x, 4.0f);
    EXPECT_FLOAT_EQ(inst[batches[2].firstInstance].model[3].z, 30.0f);
    EXPECT_FLOAT_EQ(inst[batches[2].firstInstance + 1].model[3].z, 5.0f);
    EXPECT_EQ(stats.triangles, 4u * box->TriangleCount() + 2u * sphere->TriangleCount());
}

TEST_F(BatcherTest, ManyGroupsAndReuseAcrossFrames) {
    // More meshes than the group table first holds: it grows, and the next frame gives the same batches.
    std::vector<MeshPtr> meshes;
    RenderQueue q;
    for (int m = 0; m < 100; ++m) {
        meshes.push_back(Primitives::Box(glm::vec3(0.5f + 0.01f * m)));
        for (int k = 0; k < 3; ++k) q.Add(meshes.back().get(), &red, At(static_cast<float>(k), 20.0f + m * 0.1f));
    }
    batcher.Build(q, camera, stats);
    ASSERT_EQ(batcher.Batches().size(), 100u);
    const std::vector<Batch> first = batcher.Batches();
    for (const Batch& b : first) EXPECT_EQ(b.instanceCount, 3u);
    FrameStats again;
    batcher.Build(q, camera, again);
    ASSERT_EQ(batcher.Batches().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(batcher.Batches()[i].mesh, first[i].mesh);
        EXPECT_EQ(batcher.Batches()[i].firstInstance, first[i].firstInstance);
    }
    EXPECT_EQ(again.visible, 300u);
}

// A crowd of bodies: each one instance, culled whole; every section of a shape one draw over the
// instances of all bodies of that shape and material; gear keeps its own colour; a blended body
// draws with the blended items, back to front.
TEST_F(BatcherTest, BodiesAreOneInstanceEachAndEverySectionDrawsThemAll) {
    auto gear = std::make_shared<Material>("gear", shader);
    gear->SetColor(Color(0, 1, 0, 1));
    MeshBounds bounds;
    bounds.center = {0, 1, 0};
    bounds.radius = 1.0f;
    const BodyShapePtr shape = BodyShape::Get({{box, 0, glm::mat4(1.0f), nullptr},
                                               {sphere, 1, glm::mat4(1.0f), nullptr},
                                               {box, 1, glm::mat4(1.0f), gear}},
                                              bounds);
    ASSERT_EQ(shape->Sections().size(), 2u);
    RenderQueue q;
    auto add = [&](const Material* m, float x, float z) {
        const uint32_t first = q.AddBones(2);
        q.AddBody(shape.get(), m, At(x, z), first);
    };
    add(&red, 0, 10);      // 0
    add(&blue, 1, 10);     // 1: another material, its own group
    add(&red, 2, 12);      // 2: with 0
    add(&red, 0, -10);     // 3: behind the camera
    add(&red, 0.0f, 0.6f); // 4: its feet below the near plane, its body in view: drawn
    add(&glass, 0, 20);    // 5: blended, far
    add(&glass, 0, 15);    // 6: blended, nearer
    q.Add(box.get(), &red, At(3, 10));
    batcher.Build(q, camera, stats);

    EXPECT_EQ(stats.submitted, 8u);
    EXPECT_EQ(stats.culled, 1u);
    EXPECT_EQ(stats.visible, 7u);
    const auto& batches = batcher.Batches();
    const auto& inst = batcher.Instances();
    EXPECT_EQ(inst.size(), 7u) << "one instance per body, one for the box";
    // Opaque: red bodies (0, 2, 4), the red box, blue body (1); then the blended bodies far to near.
    std::vector<std::pair<uint32_t, uint32_t>> redBodies;
    int gearDraws = 0;
    for (const Batch& b : batches) {
        if (!b.skinned) continue;
        EXPECT_EQ(b.materialColor, b.material == gear.get());
        gearDraws += b.materialColor ? 1 : 0;
        if (b.material == &red || (b.materialColor && b.instanceCount == 3)) redBodies.push_back({b.firstInstance, b.instanceCount});
    }
    EXPECT_EQ(gearDraws, 4) << "red, blue and each blended body";
    ASSERT_EQ(redBodies.size(), 2u);
    EXPECT_EQ(redBodies[0], redBodies[1]) << "the gear draws the body's own instances";
    EXPECT_EQ(redBodies[0].second, 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(inst[redBodies[0].first + i].skin.x, static_cast<float>(2 * (i == 0 ? 0 : i == 1 ? 2 : 4)));
    ASSERT_GE(batches.size(), 4u);
    const Batch& farGlass = batches[batches.size() - 4];
    const Batch& nearGlass = batches[batches.size() - 2];
    EXPECT_EQ(farGlass.material, &glass);
    EXPECT_FLOAT_EQ(inst[farGlass.firstInstance].model[3].z, 20.0f);
    EXPECT_FLOAT_EQ(inst[nearGlass.firstInstance].model[3].z, 15.0f);
    EXPECT_EQ(stats.triangles, 6u * shape->TriangleCount() + box->TriangleCount());
    EXPECT_EQ(&batcher.Queue(), &q);
}

// Additive draws need no order among themselves: each goes only between the alpha-blended draws it
// lies between (so the look is that of sorting all of them), and the ones sharing a place draw as one.
TEST_F(BatcherTest, AdditiveDrawsGoBetweenTheSortedAlphaOnesWithoutASortOfTheirOwn) {
    Material glow{"glow", shader};
    glow.SetBlend(BlendMode::Additive);
    Material spark{"spark", shader};
    spark.SetBlend(BlendMode::Additive);
    spark.SetMainTexture(Texture::Solid("s", {1, 1, 0, 1}));  // a draw of its own
    const MeshPtr quad = Primitives::Quad();
    RenderQueue q;
    q.Add(box.get(), &glow, At(0, 15));    // between the two glasses
    q.Add(box.get(), &glass, At(0, 10));
    q.Add(box.get(), &glow, At(0, 40));    // farther than every glass: drawn first
    q.Add(box.get(), &glow, At(1, 25));    // between the glasses, joins the draw of the one at 15
    q.Add(box.get(), &spark, At(2, 20));   // between them too, its own draw
    q.Add(box.get(), &glass, At(0, 30));
    q.Add(box.get(), &glow, At(0, 5));     // nearest: last
    q.Add(box.get(), &spark, At(1, -5));   // behind the camera
    batcher.Build(q, camera, stats);
    EXPECT_EQ(stats.culled, 1u);
    EXPECT_EQ(stats.visible, 7u);
    std::vector<std::pair<const Material*, std::vector<float>>> draws;
    for (const Batch& b : batcher.Batches()) {
        std::vector<float> z;
        for (uint32_t i = 0; i < b.instanceCount; ++i) z.push_back(batcher.Instances()[b.firstInstance + i].model[3].z);
        draws.emplace_back(b.material, z);
    }
    const std::vector<std::pair<const Material*, std::vector<float>>> expected = {
        {&glow, {40.0f}}, {&glass, {30.0f}}, {&glow, {15.0f, 25.0f}}, {&spark, {20.0f}},
        {&glass, {10.0f}}, {&glow, {5.0f}}};
    EXPECT_EQ(draws, expected);

    // With no alpha-blended draw at all, a crowd's glows are one draw in queue order.
    RenderQueue glows;
    for (int i = 0; i < 50; ++i) glows.Add(quad.get(), &glow, At(0, 60.0f - static_cast<float>(i % 7)));
    FrameStats again;
    batcher.Build(glows, camera, again);
    ASSERT_EQ(batcher.Batches().size(), 1u);
    EXPECT_EQ(batcher.Batches()[0].instanceCount, 50u);
    EXPECT_FLOAT_EQ(batcher.Instances()[1].model[3].z, 59.0f) << "queue order kept";
}

// A crowd's puffs are thousands of blended draws a frame: their order is exactly that of sorting by
// render order, then far to near, then material, then queue order, ties included. Whether they are
// items or sprites (each material its own run, one after another in the queue), and whether they
// share one material (only their depths differ) or not.
TEST_F(BatcherTest, ManyBlendedDrawsKeepTheOrderOfAFullSort) {
    Material late{"late", shader};
    late.SetBlend(BlendMode::Alpha);
    late.SetRenderOrder(3100);
    Material tinted{"tinted", shader};
    tinted.SetBlend(BlendMode::Alpha);
    tinted.SetMainTexture(Texture::Solid("t", {1, 0, 0, 1}));
    const MeshPtr quad = Primitives::Quad();
    std::vector<const Material*> materials = {&glass, &late, &tinted};
    // More materials than the sort's 8-byte keys can rank: it sorts the entries themselves.
    std::vector<std::unique_ptr<Material>> more;
    for (int i = 0; i < 17; ++i) {
        more.push_back(std::make_unique<Material>("more", shader));
        more.back()->SetBlend(BlendMode::Alpha);
        more.back()->SetRenderOrder(i % 2 == 0 ? 3000 : 3100);
        more.back()->SetMainTexture(Texture::Solid("m", {0, 0, 0, 1}));
        materials.push_back(more.back().get());
    }
    struct Case {
        bool sprites;
        uint32_t materialCount;
    };
    for (const Case c : {Case{false, 3}, Case{false, 1}, Case{false, 20}, Case{true, 3}, Case{true, 1}, Case{true, 20}}) {
        SCOPED_TRACE(std::string(c.sprites ? "sprites" : "items") + " of " + std::to_string(c.materialCount) + " materials");
        RenderQueue q;
        std::vector<std::tuple<int, float, uint32_t, uint32_t>> keys;  // order, depth, material key, index
        uint32_t rng = 12345;
        for (uint32_t i = 0; i < 700; ++i) {
            rng = rng * 1664525u + 1013904223u;
            const Material* m = materials[(rng >> 8) % c.materialCount];
            // Half of them at a few depths (many ties), half anywhere (every bit of the depth counts).
            const float z = i % 2 == 0 ? 1.0f + static_cast<float>((rng >> 12) % 300) * 0.25f
                                       : 1.0f + static_cast<float>(rng >> 8) * 4.0e-6f;
            const float x = 0.001f * static_cast<float>(i);                         // x tells the item
            if (c.sprites) {
                *q.AddSprites(quad.get(), m, SpriteFacing::Camera, 1) = {{x, 0, z}, 1.0f, glm::vec4(1.0f)};
            } else {
                q.Add(box.get(), m, At(x, z));
            }
            keys.emplace_back(m->RenderOrder(), z, static_cast<uint32_t>(m->BatchKey() & 0xffffffffu), i);
        }
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
            if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
            if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) > std::get<1>(b);
            if (std::get<2>(a) != std::get<2>(b)) return std::get<2>(a) < std::get<2>(b);
            return std::get<3>(a) < std::get<3>(b);
        });
        FrameStats frame;
        batcher.Build(q, camera, frame);
        std::vector<const Material*> drawn;
        for (const Batch& b : batcher.Batches()) {
            for (uint32_t i = 0; i < b.instanceCount; ++i) drawn.push_back(b.material);
        }
        ASSERT_EQ(batcher.Instances().size(), keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            ASSERT_EQ(batcher.Instances()[k].model[3].z, std::get<1>(keys[k])) << k;
            ASSERT_EQ(batcher.Instances()[k].model[3].x, 0.001f * static_cast<float>(std::get<3>(keys[k]))) << k;
            ASSERT_EQ(drawn[k]->RenderOrder(), std::get<0>(keys[k])) << k;
            ASSERT_EQ(drawn[k]->BatchKey() & 0xffffffffu, std::get<2>(keys[k])) << k;
        }
        if (c.materialCount == 1) {
            EXPECT_EQ(batcher.Batches().size(), 1u) << "one material: one draw";
        }
        EXPECT_EQ(frame.triangles, keys.size() * (c.sprites ? quad : box)->TriangleCount());
    }
}

// Sprites (particles, blob shadows) cost a point and a size in the queue; the batcher culls them by
// that and makes their matrices as the rigid draws they stand for.
TEST_F(BatcherTest, SpritesAreCulledByTheirPointAndDrawnAsTheirMatrices) {
    const MeshPtr quad = Primitives::Quad();
    const MeshPtr plane = Primitives::Plane(1.0f, 1.0f, 1);
    Material glow{"glow", shader};
    glow.SetBlend(BlendMode::Additive);
    glow.SetColor(Color(0.5f, 1.0f, 1.0f, 1.0f));
    Material blob{"blob", shader};
    blob.SetBlend(BlendMode::Alpha);
    blob.SetRenderOrder(2500);
    RenderQueue q;
    q.SetBillboard(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
    SpriteItem* sparks = q.AddSprites(quad.get(), &glow, SpriteFacing::Camera, 3);
    sparks[0] = {{0, 0, 20}, 2.0f, {1, 1, 1, 0.5f}};
    sparks[1] = {{0, 0, -20}, 2.0f, {1, 1, 1, 1}};    // behind the camera
    sparks[2] = {{40, 0, 20}, 2.0f, {1, 1, 1, 1}};    // far off to the right
    for (int i = 0; i < 2; ++i) *q.AddSprites(plane.get(), &blob, SpriteFacing::Ground, 1) = {{float(i), -1, 10}, 0.8f, {1, 1, 1, 0.4f}};
    EXPECT_EQ(q.SpriteRuns().size(), 2u) << "the blobs added one by one make one run";
    std::vector<DrawItem> expanded;
    q.ExpandSprites(expanded);
    ASSERT_EQ(expanded.size(), 5u);

    batcher.Build(q, camera, stats);
    EXPECT_EQ(stats.submitted, 5u);
    EXPECT_EQ(stats.culled, 2u);
    const auto& batches = batcher.Batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].material, &blob) << "order 2500 before 3000";
    EXPECT_EQ(batches[0].instanceCount, 2u);
    EXPECT_EQ(batches[1].material, &glow);
    const auto& inst = batcher.Instances();
    EXPECT_EQ(inst[batches[0].firstInstance + 1].model, expanded[4].model);
    EXPECT_EQ(inst[batches[1].firstInstance].model, expanded[0].model);
    // Exactly the numbers of translate x rotate x scale.
    const glm::quat turn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    EXPECT_EQ(expanded[0].model, glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 20)) * glm::mat4_cast(turn), glm::vec3(2.0f)));
    EXPECT_EQ(expanded[4].model, glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(1, -1, 10)), glm::vec3(0.8f, 1.0f, 0.8f)));
    EXPECT_EQ(inst[batches[1].firstInstance].color, glm::vec4(0.5f, 1.0f, 1.0f, 0.5f));
    EXPECT_EQ(stats.triangles, 2u * plane->TriangleCount() + quad->TriangleCount());
}

TEST(BodyShape, SamePiecesShareOneShapeAndVerticesCarryTheirBone) {
    const MeshPtr box = Primitives::Box();
    const glm::mat4 up = glm::translate(glm::mat4(1.0f), {0, 2, 0});
    const BodyShapePtr a = BodyShape::Get({{box, -1, glm::mat4(1.0f), nullptr}, {box, 3, up, nullptr}}, MeshBounds{});
    const BodyShapePtr b = BodyShape::Get({{box, -1, glm::mat4(1.0f), nullptr}, {box, 3, up, nullptr}}, MeshBounds{});
    const BodyShapePtr c = BodyShape::Get({{box, -1, glm::mat4(1.0f), nullptr}, {box, 2, up, nullptr}}, MeshBounds{});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->BoneCount(), 4u);
    ASSERT_EQ(a->Sections().size(), 1u);
    const Mesh& m = *a->Sections()[0].mesh;
    ASSERT_TRUE(m.Skinned());
    const size_t n = box->Vertices().size();
    ASSERT_EQ(m.Vertices().size(), 2 * n);
    EXPECT_EQ(m.Bones()[0], -1.0f);
    EXPECT_EQ(m.Bones()[n], 3.0f);
    EXPECT_EQ(m.Vertices()[n].position, box->Vertices()[0].position + glm::vec3(0, 2, 0)) << "offset baked in";
    EXPECT_EQ(m.Indices()[box->Indices().size()], box->Indices()[0] + n);
    EXPECT_EQ(a->TriangleCount(), 2 * box->TriangleCount());
}

}  // namespace
