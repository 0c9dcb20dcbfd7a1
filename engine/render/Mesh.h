#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

// Local-space bounds: an axis-aligned box plus the sphere around it (used for culling).
struct MeshBounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};
    float radius = 0.0f;
};

// Triangle mesh. Front faces wind so that cross(b - a, c - a) points outwards. Its triangles never
// change; a mesh that moves now and then (a ring of decals) rewrites its vertices in place with
// UpdateVertices, and backends upload them again before they next draw it.
class Mesh {
public:
    Mesh(std::string name, std::vector<Vertex> vertices, std::vector<uint32_t> indices);
    // A skinned mesh: each vertex moves with bone bones[i] of its body's palette (-1: the body's
    // root). Positions are in their bone's space, so the vertex bounds mean nothing: `bounds` are
    // the body's, in its root space, and what culling uses.
    Mesh(std::string name, std::vector<Vertex> vertices, std::vector<uint32_t> indices, std::vector<float> bones,
         const MeshBounds& bounds);

    const std::string& Name() const { return m_name; }
    const std::vector<Vertex>& Vertices() const { return m_vertices; }
    const std::vector<uint32_t>& Indices() const { return m_indices; }
    const MeshBounds& Bounds() const { return m_bounds; }
    uint32_t TriangleCount() const { return static_cast<uint32_t>(m_indices.size() / 3); }
    // Per-vertex bone slots of a skinned mesh; empty for a rigid one.
    const std::vector<float>& Bones() const { return m_bones; }
    bool Skinned() const { return !m_bones.empty(); }

    // Unique per process; backends key their GPU copies by it.
    uint32_t Id() const { return m_id; }

    // New values for every vertex (the same count: the triangles stay) and new bounds from them.
    void UpdateVertices(const std::vector<Vertex>& vertices);
    // Counts UpdateVertices calls, so a backend can tell its copy is out of date.
    uint32_t Revision() const { return m_revision; }

private:
    void ComputeBounds();

    std::string m_name;
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<float> m_bones;
    MeshBounds m_bounds;
    uint32_t m_id = 0;
    uint32_t m_revision = 0;
};

using MeshPtr = std::shared_ptr<const Mesh>;

} // namespace engine
