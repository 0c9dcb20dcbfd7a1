/*
 * Builds triangle meshes, rigid or skinned, and keeps their bounds and revision. A rigid mesh
 * measures its bounds from its vertices at construction and again after UpdateVertices; the
 * skinned constructor takes them from the caller.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

namespace {
std::atomic<uint32_t> g_nextMeshId{1};
}

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<uint32_t> indices)
    : m_name(std::move(name)), m_vertices(std::move(vertices)), m_indices(std::move(indices)),
      m_id(g_nextMeshId.fetch_add(1)) {
    ComputeBounds();
}

void Mesh::UpdateVertices(const std::vector<Vertex>& vertices) {
    if (vertices.size() != m_vertices.size()) {
        throw std::invalid_argument("mesh \"" + m_name + "\": UpdateVertices with " + std::to_string(vertices.size()) +
                                    " vertices for " + std::to_string(m_vertices.size()));
    }
    // The sizes match here, so the copy never reallocates and references to the vertices stay
    // valid.
    std::copy(vertices.begin(), vertices.end(), m_vertices.begin());
    ComputeBounds();
    ++m_revision;
}

void Mesh::ComputeBounds() {
    if (m_vertices.empty()) {
        return;
    }
    glm::vec3 lo = m_vertices[0].position;
    glm::vec3 hi = lo;
    for (const Vertex& v : m_vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    m_bounds.center = (lo + hi) * 0.5f;
    m_bounds.extents = (hi - lo) * 0.5f;
    // The sphere sits on the box's centre and reaches the farthest vertex, which can be tighter
    // than the box's corners: points at (±1, 0, 0) and (0, ±1, 0) give radius 1, not 1.41.
    float r2 = 0.0f;
    for (const Vertex& v : m_vertices) {
        glm::vec3 d = v.position - m_bounds.center;
        r2 = glm::max(r2, glm::dot(d, d));
    }
    m_bounds.radius = glm::sqrt(r2);
}

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<uint32_t> indices, std::vector<float> bones,
           const MeshBounds& bounds)
    : m_name(std::move(name)), m_vertices(std::move(vertices)), m_indices(std::move(indices)), m_bones(std::move(bones)),
      m_bounds(bounds), m_id(g_nextMeshId.fetch_add(1)) {
    // Gives every vertex a slot: a short list is padded with -1, a long one is cut.
    m_bones.resize(m_vertices.size(), -1.0f);
}

} // namespace engine
