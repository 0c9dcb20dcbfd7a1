#pragma once

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// One rigid piece of a body: a mesh hanging off one bone of the body's palette.
struct BodyPiece {
    MeshPtr mesh;
    int bone = -1;          // slot in the body's bone palette; -1: the body's root
    Mat4 offset{1.0f};      // the piece in its bone's space
    MaterialPtr material;   // null: drawn with the body's own material (gear brings its own)
};

// Everything one kind of body draws at one level of detail, merged for the GPU: one skinned mesh
// per material (the body's own first, then each gear material), whose vertices carry their bone.
// Every body of a kind shares one shape, so a crowd draws as one instance per fighter and one
// instanced call per section. Shapes are made once per distinct list of pieces and shared.
class BodyShape {
public:
    struct Section {
        MeshPtr mesh;          // skinned, positions in bone space
        MaterialPtr material;  // null: the body's own material
    };

    // The shape of these pieces, made on first use. `bounds` (root space, covering every pose the
    // body takes) are kept from the first call; later calls with the same pieces share its shape.
    static std::shared_ptr<const BodyShape> Get(const std::vector<BodyPiece>& pieces, const MeshBounds& bounds);

    const std::vector<Section>& Sections() const { return m_sections; }
    const std::vector<BodyPiece>& Pieces() const { return m_pieces; }
    // Culling sphere in the body's root space.
    const MeshBounds& Bounds() const { return m_bounds; }
    // Palette slots the pieces use: the highest bone + 1.
    uint32_t BoneCount() const { return m_boneCount; }
    uint32_t TriangleCount() const { return m_triangles; }
    // Unique per process among shapes.
    uint32_t Id() const { return m_id; }

    BodyShape(std::vector<BodyPiece> pieces, const MeshBounds& bounds);

private:
    std::vector<BodyPiece> m_pieces;
    std::vector<Section> m_sections;
    MeshBounds m_bounds;
    uint32_t m_boneCount = 0;
    uint32_t m_triangles = 0;
    uint32_t m_id = 0;
};

using BodyShapePtr = std::shared_ptr<const BodyShape>;

} // namespace engine
