#include "engine/render/BodyShape.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

std::atomic<uint32_t> g_nextShapeId{1};

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t KeyOf(const std::vector<BodyPiece>& pieces) {
    uint64_t h = pieces.size();
    for (const BodyPiece& p : pieces) {
        h = Mix(h, p.mesh ? p.mesh->Id() : 0);
        h = Mix(h, static_cast<uint64_t>(p.bone + 1));
        h = Mix(h, p.material ? p.material->Id() : 0);
        const float* f = &p.offset[0][0];
        for (int i = 0; i < 16; ++i) {
            uint32_t u = 0;
            std::memcpy(&u, f + i, sizeof u);
            h = Mix(h, u);
        }
    }
    return h;
}

bool Same(const std::vector<BodyPiece>& a, const std::vector<BodyPiece>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].mesh != b[i].mesh || a[i].bone != b[i].bone || a[i].material != b[i].material ||
            !math::SameBits(a[i].offset, b[i].offset))
            return false;
    }
    return true;
}

struct Entry {
    uint64_t key;
    std::weak_ptr<const BodyShape> shape;
};

// Shapes are made while scenes load, never per frame; a body kind that nobody draws any more is
// dropped with its last user.
std::mutex g_cacheMutex;
std::vector<Entry>& Cache() {
    static std::vector<Entry> cache;
    return cache;
}

// Appends `piece` to a merged mesh, its positions and normals taken into its bone's space.
void AppendPiece(const BodyPiece& piece, std::vector<Vertex>& vertices, std::vector<uint32_t>& indices,
                 std::vector<float>& bones) {
    const Mesh& mesh = *piece.mesh;
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    // The same normals the rigid part had: model = bone x offset, normal = inverse transpose of
    // it; left unnormalised here so the shader's inverse transpose of the bone finishes the product.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(piece.offset)));
    for (const Vertex& v : mesh.Vertices()) {
        Vertex out;
        out.position = glm::vec3(piece.offset * glm::vec4(v.position, 1.0f));
        out.normal = normalMatrix * v.normal;
        out.uv = v.uv;
        vertices.push_back(out);
        bones.push_back(static_cast<float>(piece.bone));
    }
    for (uint32_t i : mesh.Indices()) indices.push_back(base + i);
}

} // namespace

BodyShape::BodyShape(std::vector<BodyPiece> pieces, const MeshBounds& bounds)
    : m_pieces(std::move(pieces)), m_bounds(bounds), m_id(g_nextShapeId.fetch_add(1)) {
    // Sections by material in the order they first appear, the body's own first.
    std::vector<const Material*> order{nullptr};
    for (const BodyPiece& p : m_pieces) {
        if (!p.mesh) continue;
        m_boneCount = std::max(m_boneCount, static_cast<uint32_t>(p.bone + 1));
        bool seen = false;
        for (const Material* m : order) seen = seen || m == p.material.get();
        if (!seen) order.push_back(p.material.get());
    }
    for (const Material* m : order) {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        std::vector<float> bones;
        MaterialPtr material;
        for (const BodyPiece& p : m_pieces) {
            if (!p.mesh || p.material.get() != m) continue;
            AppendPiece(p, vertices, indices, bones);
            material = p.material;
        }
        if (indices.empty()) continue;
        m_triangles += static_cast<uint32_t>(indices.size() / 3);
        auto mesh = std::make_shared<Mesh>(m == nullptr ? "body" : "body gear", std::move(vertices), std::move(indices),
                                           std::move(bones), m_bounds);
        m_sections.push_back({std::move(mesh), std::move(material)});
    }
}

std::shared_ptr<const BodyShape> BodyShape::Get(const std::vector<BodyPiece>& pieces, const MeshBounds& bounds) {
    const uint64_t key = KeyOf(pieces);
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    std::vector<Entry>& cache = Cache();
    for (size_t i = 0; i < cache.size();) {
        std::shared_ptr<const BodyShape> live = cache[i].shape.lock();
        if (!live) {
            cache[i] = cache.back();
            cache.pop_back();
            continue;
        }
        if (cache[i].key == key && Same(live->Pieces(), pieces)) return live;
        ++i;
    }
    auto shape = std::make_shared<const BodyShape>(pieces, bounds);
    cache.push_back({key, shape});
    return shape;
}

} // namespace engine
