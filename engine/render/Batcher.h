#pragma once

#include "engine/render/FrameStats.h"
#include "engine/render/RenderQueue.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

// Per-instance data as the shaders read it: model matrix columns and tint.
struct InstanceData {
    glm::mat4 model;
    glm::vec4 color;
};

// A run of instances drawn with one call.
struct Batch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr; // the first of the run; all share its BatchKey
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
};

// Culls a queue against a camera and groups what is left into instanced batches.
// Opaque items are sorted by material and mesh; blended ones from order 3000 back to front,
// merging neighbours that can share a draw. Owns its buffers and reuses them every frame.
class Batcher {
public:
    void Build(const RenderQueue& queue, const CameraView& camera, FrameStats& stats);

    const std::vector<Batch>& Batches() const { return m_batches; }
    const std::vector<InstanceData>& Instances() const { return m_instances; }

private:
    struct SortEntry {
        uint64_t primary;   // render order, then material key
        uint64_t secondary; // mesh id or inverted depth
        uint32_t item;
    };
    std::vector<SortEntry> m_entries;
    std::vector<Batch> m_batches;
    std::vector<InstanceData> m_instances;
};

// Six planes (inside where dot(n, p) + d >= 0) from a view-projection matrix.
struct Frustum {
    glm::vec4 planes[6];
    static Frustum FromMatrix(const glm::mat4& viewProjection);
    bool IntersectsSphere(const glm::vec3& center, float radius) const;
};

} // namespace engine
