// Draw order of the batcher: opaque first (grouped for batching), then blended back to front.
#include "engine/render/Batcher.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderQueue.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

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
