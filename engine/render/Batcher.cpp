#include "engine/render/Batcher.h"

#include <algorithm>
#include <cstring>

namespace engine {

Frustum Frustum::FromMatrix(const glm::mat4& m) {
    Frustum f;
    glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    f.planes[0] = row3 + row0;
    f.planes[1] = row3 - row0;
    f.planes[2] = row3 + row1;
    f.planes[3] = row3 - row1;
    f.planes[4] = row3 + row2;
    f.planes[5] = row3 - row2;
    for (glm::vec4& p : f.planes) {
        float len = glm::length(glm::vec3(p));
        if (len > 0.0f) {
            p /= len;
        }
    }
    return f;
}

bool Frustum::IntersectsSphere(const glm::vec3& center, float radius) const {
    for (const glm::vec4& p : planes) {
        if (glm::dot(glm::vec3(p), center) + p.w < -radius) {
            return false;
        }
    }
    return true;
}

namespace {

uint32_t DepthKey(float depth) {
    // Non-negative float bits order like the floats themselves.
    depth = std::max(depth, 0.0f);
    uint32_t u = 0;
    std::memcpy(&u, &depth, sizeof u);
    return u;
}

} // namespace

void Batcher::Build(const RenderQueue& queue, const CameraView& camera, FrameStats& stats) {
    m_entries.clear();
    m_batches.clear();
    m_instances.clear();

    const Frustum frustum = Frustum::FromMatrix(camera.viewProjection);
    const glm::vec3 forward = camera.Forward();
    const std::vector<DrawItem>& items = queue.Items();
    stats.submitted += static_cast<uint32_t>(items.size());

    for (uint32_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        if (it.mesh == nullptr || it.material == nullptr || it.mesh->Indices().empty()) {
            continue;
        }
        const MeshBounds& b = it.mesh->Bounds();
        glm::vec3 center = glm::vec3(it.model * glm::vec4(b.center, 1.0f));
        float scale = std::max({glm::length(glm::vec3(it.model[0])), glm::length(glm::vec3(it.model[1])),
                                glm::length(glm::vec3(it.model[2]))});
        if (!frustum.IntersectsSphere(center, b.radius * scale)) {
            ++stats.culled;
            continue;
        }
        const int order = it.material->RenderOrder();
        SortEntry e;
        e.item = i;
        if (order >= 3000) {
            // Back to front: larger depth first, so invert; merge by key only among equal depths' neighbours.
            // The order sits in the same bits as for opaque entries, so blended ones still come after them.
            float depth = glm::dot(center - camera.position, forward);
            e.primary = static_cast<uint64_t>(order) << 48;
            e.secondary = (static_cast<uint64_t>(~DepthKey(depth)) << 32) |
                          (it.material->BatchKey() & 0xffffffffu);
        } else {
            e.primary = (static_cast<uint64_t>(order) << 48) ^ (it.material->BatchKey() & 0xffffffffffffull);
            e.secondary = it.mesh->Id();
        }
        m_entries.push_back(e);
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (a.primary != b.primary) {
            return a.primary < b.primary;
        }
        if (a.secondary != b.secondary) {
            return a.secondary < b.secondary;
        }
        return a.item < b.item; // stable for equal keys, so frames do not flicker
    });

    m_instances.reserve(m_entries.size());
    for (const SortEntry& e : m_entries) {
        const DrawItem& it = items[e.item];
        InstanceData inst{it.model, it.material->color().ToVec4() * it.tint};
        bool merge = false;
        if (!m_batches.empty()) {
            const Batch& last = m_batches.back();
            merge = last.mesh == it.mesh && (last.material == it.material ||
                                              last.material->BatchKey() == it.material->BatchKey());
        }
        if (merge) {
            ++m_batches.back().instanceCount;
        } else {
            m_batches.push_back({it.mesh, it.material, static_cast<uint32_t>(m_instances.size()), 1});
        }
        m_instances.push_back(inst);
        stats.triangles += it.mesh->TriangleCount();
    }
    stats.visible += static_cast<uint32_t>(m_entries.size());
    stats.instances += static_cast<uint32_t>(m_entries.size());
    stats.batches += static_cast<uint32_t>(m_batches.size());
}

} // namespace engine
