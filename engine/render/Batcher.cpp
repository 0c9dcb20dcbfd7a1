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

// Entries of the sort lists that are bodies rather than items; group keys of body groups.
constexpr uint32_t kBodyFlag = 0x80000000u;
constexpr uint64_t kBodyFlag64 = 1ull << 63;

// Groups a frame is expected to hold at most (materials times meshes in view); more only grow the lists.
constexpr size_t kGroupRoom = 256;

uint64_t Hash(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9e3779b97f4a7c15ull ^ (b + 0x7f4a7c159e3779b9ull + (a << 6) + (a >> 2));
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

} // namespace

uint32_t Batcher::GroupOf(uint64_t primary, uint64_t secondary) {
    if (m_groups.size() * 2 >= m_table.size()) {
        // Grow and re-file: happens only when a frame has more groups than any before it.
        m_table.assign(std::max<size_t>(64, m_table.size() * 2), -1);
        for (size_t g = 0; g < m_groups.size(); ++g) {
            size_t slot = static_cast<size_t>(Hash(m_groups[g].primary, m_groups[g].secondary)) & (m_table.size() - 1);
            while (m_table[slot] >= 0) slot = (slot + 1) & (m_table.size() - 1);
            m_table[slot] = static_cast<int32_t>(g);
        }
    }
    const size_t mask = m_table.size() - 1;
    for (size_t slot = static_cast<size_t>(Hash(primary, secondary)) & mask;; slot = (slot + 1) & mask) {
        const int32_t g = m_table[slot];
        if (g < 0) {
            m_table[slot] = static_cast<int32_t>(m_groups.size());
            m_groups.push_back({primary, secondary, 0, 0});
            return static_cast<uint32_t>(m_groups.size() - 1);
        }
        if (m_groups[static_cast<size_t>(g)].primary == primary && m_groups[static_cast<size_t>(g)].secondary == secondary)
            return static_cast<uint32_t>(g);
    }
}

void Batcher::Emit(const DrawItem& it, FrameStats& stats) {
    bool merge = false;
    if (!m_batches.empty()) {
        const Batch& last = m_batches.back();
        merge = last.mesh == it.mesh &&
                (last.material == it.material || last.material->BatchKey() == it.material->BatchKey());
    }
    if (merge) {
        ++m_batches.back().instanceCount;
    } else {
        m_batches.push_back({it.mesh, it.material, static_cast<uint32_t>(m_instances.size()), 1});
    }
    m_instances.push_back({it.model, it.material->color().ToVec4() * it.tint, glm::vec4(0.0f)});
    stats.triangles += it.mesh->TriangleCount();
}

void Batcher::EmitBodies(const BodyItem* const* bodies, uint32_t count, FrameStats& stats) {
    const BodyItem& first = *bodies[0];
    const uint32_t firstInstance = static_cast<uint32_t>(m_instances.size());
    const glm::vec4 color = first.material->color().ToVec4();
    for (uint32_t i = 0; i < count; ++i) {
        const BodyItem& b = *bodies[i];
        // Bodies of one group share the batch key, not always the colour (a recoloured copy).
        m_instances.push_back({b.root, b.material == first.material ? color : b.material->color().ToVec4(),
                               glm::vec4(static_cast<float>(b.firstBone), 0.0f, 0.0f, 0.0f)});
    }
    for (const BodyShape::Section& s : first.shape->Sections()) {
        Batch batch;
        batch.mesh = s.mesh.get();
        batch.material = s.material ? s.material.get() : first.material;
        batch.firstInstance = firstInstance;
        batch.instanceCount = count;
        batch.skinned = true;
        batch.materialColor = s.material != nullptr;
        m_batches.push_back(batch);
        stats.triangles += static_cast<uint64_t>(s.mesh->TriangleCount()) * count;
    }
}

void Batcher::Build(const RenderQueue& queue, const CameraView& camera, FrameStats& stats) {
    m_entries.clear();
    m_opaque.clear();
    m_opaqueGroup.clear();
    m_groups.clear();
    m_batches.clear();
    m_instances.clear();
    std::fill(m_table.begin(), m_table.end(), -1);
    m_queue = &queue;

    const Frustum frustum = Frustum::FromMatrix(camera.viewProjection);
    const glm::vec3 forward = camera.Forward();
    const std::vector<DrawItem>& items = queue.Items();
    const std::vector<BodyItem>& bodies = queue.Bodies();
    const size_t total = items.size() + bodies.size();
    stats.submitted += static_cast<uint32_t>(total);
    // Sized for the whole queue and then some: how many items are blended, culled or submitted
    // changes every frame, and lists sized by those counts would grow at every new peak.
    if (m_groups.capacity() < kGroupRoom) {
        m_groups.reserve(kGroupRoom);
        m_groupOrder.reserve(kGroupRoom);
        m_table.assign(2 * kGroupRoom, -1);
    }
    if (m_opaque.capacity() < total) {
        const size_t room = total + total / 2;
        m_entries.reserve(room);
        m_opaque.reserve(room);
        m_opaqueGroup.reserve(room);
        m_sortedOpaque.reserve(room);
        m_run.reserve(room);
    }
    if (m_instances.capacity() < total) m_instances.reserve(total + total / 2);

    uint64_t lastPrimary = 0, lastSecondary = 0;
    uint32_t lastGroup = UINT32_MAX;
    auto file = [&](uint32_t entry, const Material* material, const glm::vec3& center, uint64_t secondary) {
        const int order = material->RenderOrder();
        if (order >= 3000) {
            // Back to front: larger depth first, so invert the depth.
            const float depth = glm::dot(center - camera.position, forward);
            SortEntry e;
            e.item = entry;
            e.primary = static_cast<uint64_t>(order) << 48;
            e.secondary = (static_cast<uint64_t>(~DepthKey(depth)) << 32) | (material->BatchKey() & 0xffffffffu);
            m_entries.push_back(e);
            return;
        }
        const uint64_t primary = (static_cast<uint64_t>(order) << 48) ^ (material->BatchKey() & 0xffffffffffffull);
        if (lastGroup == UINT32_MAX || primary != lastPrimary || secondary != lastSecondary) {
            lastGroup = GroupOf(primary, secondary);
            lastPrimary = primary;
            lastSecondary = secondary;
        }
        ++m_groups[lastGroup].count;
        m_opaque.push_back(entry);
        m_opaqueGroup.push_back(lastGroup);
    };
    auto visibleSphere = [&](const glm::mat4& model, const MeshBounds& b, glm::vec3& center) {
        center = glm::vec3(model * glm::vec4(b.center, 1.0f));
        const float scale2 = std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                       glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                       glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))});
        return frustum.IntersectsSphere(center, b.radius * std::sqrt(scale2));
    };

    for (uint32_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        if (it.mesh == nullptr || it.material == nullptr || it.mesh->Indices().empty()) {
            continue;
        }
        glm::vec3 center;
        if (!visibleSphere(it.model, it.mesh->Bounds(), center)) {
            ++stats.culled;
            continue;
        }
        file(i, it.material, center, it.mesh->Id());
    }
    for (uint32_t i = 0; i < bodies.size(); ++i) {
        const BodyItem& b = bodies[i];
        if (b.shape == nullptr || b.material == nullptr || b.shape->Sections().empty()) {
            continue;
        }
        glm::vec3 center;
        if (!visibleSphere(b.root, b.shape->Bounds(), center)) {
            ++stats.culled;
            continue;
        }
        file(i | kBodyFlag, b.material, center, kBodyFlag64 | b.shape->Id());
    }

    // Opaque: groups in key order, each group's items in queue order (a counting sort, stable).
    m_groupOrder.resize(m_groups.size());
    for (uint32_t g = 0; g < m_groups.size(); ++g) m_groupOrder[g] = g;
    std::sort(m_groupOrder.begin(), m_groupOrder.end(), [&](uint32_t a, uint32_t b) {
        const Group& ga = m_groups[a];
        const Group& gb = m_groups[b];
        return ga.primary != gb.primary ? ga.primary < gb.primary : ga.secondary < gb.secondary;
    });
    uint32_t start = 0;
    for (uint32_t g : m_groupOrder) {
        m_groups[g].start = start;
        start += m_groups[g].count;
    }
    m_sortedOpaque.resize(m_opaque.size());
    for (size_t k = 0; k < m_opaque.size(); ++k) m_sortedOpaque[m_groups[m_opaqueGroup[k]].start++] = m_opaque[k];

    // Blended: few, each its own depth; sorted whole.
    std::sort(m_entries.begin(), m_entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (a.primary != b.primary) {
            return a.primary < b.primary;
        }
        if (a.secondary != b.secondary) {
            return a.secondary < b.secondary;
        }
        return a.item < b.item; // stable for equal keys, so frames do not flicker
    });

    for (uint32_t g : m_groupOrder) {
        const Group& group = m_groups[g];
        const uint32_t begin = group.start - group.count;
        if ((group.secondary & kBodyFlag64) == 0) {
            for (uint32_t k = begin; k < group.start; ++k) Emit(items[m_sortedOpaque[k]], stats);
            continue;
        }
        m_run.clear();
        for (uint32_t k = begin; k < group.start; ++k) m_run.push_back(&bodies[m_sortedOpaque[k] & ~kBodyFlag]);
        EmitBodies(m_run.data(), static_cast<uint32_t>(m_run.size()), stats);
    }
    for (const SortEntry& e : m_entries) {
        if ((e.item & kBodyFlag) == 0) {
            Emit(items[e.item], stats);
        } else {
            const BodyItem* body = &bodies[e.item & ~kBodyFlag];
            EmitBodies(&body, 1, stats);
        }
    }
    const uint32_t visible = static_cast<uint32_t>(m_sortedOpaque.size() + m_entries.size());
    stats.visible += visible;
    stats.instances += visible;
    stats.batches += static_cast<uint32_t>(m_batches.size());
}

} // namespace engine
