// Draw order of the batcher: opaque first (grouped for batching), then blended back to front;
// culling, grouping into instanced draws, and reuse across frames.
#include "engine/render/Batcher.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Shader.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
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

}  // namespace
