#pragma once

#include "engine/render/BodyShape.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <vector>

namespace engine {

// One mesh drawn once. Pointers are borrowed for the frame: the render system holds the owners.
struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    // Multiplied with the material's "_BaseColor" (particles use it for colour over life).
    glm::vec4 tint{1.0f};
};

// One animated body drawn once: one instance of its shape, every section of which moves with the
// body's bones. Bone matrices are in the root's space; the body's bone i is the queue's bone
// firstBone + i.
struct BodyItem {
    const BodyShape* shape = nullptr;
    const Material* material = nullptr;  // the body's own; gear sections bring theirs
    glm::mat4 root{1.0f};
    uint32_t firstBone = 0;
};

// A quad drawn at a point at a size: particles (turned to the frame's billboard rotation) and blob
// shadows (lying on the ground). 32 bytes, and its matrix is made only when it is in view.
enum class SpriteFacing : uint8_t {
    Camera, // model = translate(position) x billboard x scale(size)
    Ground, // model = translate(position) x scale(size, 1, size)
};
struct SpriteItem {
    glm::vec3 position{0.0f};
    float size = 1.0f;
    glm::vec4 tint{1.0f}; // multiplied with the material's "_BaseColor"
};
// Consecutive sprites of one mesh, material and facing.
struct SpriteRun {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    SpriteFacing facing = SpriteFacing::Camera;
    uint32_t first = 0;
    uint32_t count = 0;
};

// Everything submitted for one frame. Cleared each frame; its storage is kept, so steady
// frames allocate nothing.
class RenderQueue {
public:
    void Clear() {
        ++m_frame;
        m_items.clear();
        m_bodies.clear();
        m_bones.clear();
        m_sprites.clear();
        m_spriteRuns.clear();
        m_shared = nullptr;
        m_sharedCount = 0;
        m_ownBase = 0;
    }
    void Add(const Mesh* mesh, const Material* material, const glm::mat4& model, const glm::vec4& tint = glm::vec4(1.0f)) {
        m_items.push_back({mesh, material, model, tint});
    }
    const std::vector<DrawItem>& Items() const { return m_items; }
    // Counts the clears: what was added since the last one belongs to frame Frame().
    uint64_t Frame() const { return m_frame; }
    size_t Size() const { return m_items.size(); }
    void Reserve(size_t n) { m_items.reserve(n); }

    // Bones: the frame's palette is the animation system's shared palettes (borrowed for the frame,
    // set before any body is added) followed by the queue's own, from the next row of 256 bones on
    // (bodies posed by their bone transforms). A body's firstBone indexes the whole.
    static constexpr uint32_t kBoneRow = 256;
    void SetSharedBones(const glm::mat4* bones, uint32_t count) {
        m_shared = count > 0 ? bones : nullptr;
        m_sharedCount = count;
        m_ownBase = (count + kBoneRow - 1) / kBoneRow * kBoneRow;
    }
    // The palette index of a shared bone, or UINT32_MAX when `bone` is not in the shared palettes.
    uint32_t SharedIndex(const glm::mat4* bone) const {
        if (m_shared == nullptr || bone < m_shared || bone >= m_shared + m_sharedCount) return UINT32_MAX;
        return static_cast<uint32_t>(bone - m_shared);
    }
    const glm::mat4* SharedBones() const { return m_shared; }
    uint32_t SharedBoneCount() const { return m_sharedCount; }
    // Where the queue's own bones start in the frame's palette.
    uint32_t OwnBonesBase() const { return m_ownBase; }
    // Room for `count` bone matrices of one body in the queue's own; returns the first one's
    // palette index. The pointer from Bone() stays valid until the next AddBones.
    uint32_t AddBones(uint32_t count) {
        const uint32_t first = static_cast<uint32_t>(m_bones.size());
        m_bones.resize(m_bones.size() + count);
        return m_ownBase + first;
    }
    glm::mat4* Bone(uint32_t index) { return m_bones.data() + (index - m_ownBase); }
    const glm::mat4& BoneAt(uint32_t index) const {
        return index < m_ownBase ? m_shared[index] : m_bones[index - m_ownBase];
    }
    // The queue's own bones (from OwnBonesBase() on).
    const std::vector<glm::mat4>& Bones() const { return m_bones; }
    void AddBody(const BodyShape* shape, const Material* material, const glm::mat4& root, uint32_t firstBone) {
        m_bodies.push_back({shape, material, root, firstBone});
    }
    const std::vector<BodyItem>& Bodies() const { return m_bodies; }
    void ReserveBodies(size_t bodies, size_t bones) {
        m_bodies.reserve(bodies);
        m_bones.reserve(bones);
    }
    // The bodies as the rigid draws they stand for: every piece at root x bone x offset, with the
    // material it draws with. For tools and tests; the GPU skins the same numbers.
    void ExpandBodies(std::vector<DrawItem>& out) const {
        for (const BodyItem& b : m_bodies) {
            for (const BodyPiece& p : b.shape->Pieces()) {
                if (!p.mesh) continue;
                const glm::mat4 bone = p.bone >= 0 ? b.root * BoneAt(b.firstBone + static_cast<uint32_t>(p.bone)) : b.root;
                out.push_back({p.mesh.get(), p.material ? p.material.get() : b.material, bone * p.offset, glm::vec4(1.0f)});
            }
        }
    }

    // Room for `count` sprites of one mesh, material and facing, to be written by the caller; valid
    // until the next AddSprites. Joins the last run when it matches (a crowd's blob shadows, one
    // after another, make one run).
    SpriteItem* AddSprites(const Mesh* mesh, const Material* material, SpriteFacing facing, uint32_t count) {
        const uint32_t first = static_cast<uint32_t>(m_sprites.size());
        if (!m_spriteRuns.empty()) {
            SpriteRun& last = m_spriteRuns.back();
            if (last.mesh == mesh && last.material == material && last.facing == facing && last.first + last.count == first) {
                last.count += count;
                return GrowSprites(first, count);
            }
        }
        m_spriteRuns.push_back({mesh, material, facing, first, count});
        return GrowSprites(first, count);
    }
    const std::vector<SpriteItem>& Sprites() const { return m_sprites; }
    const std::vector<SpriteRun>& SpriteRuns() const { return m_spriteRuns; }
    void ReserveSprites(size_t sprites, size_t runs) {
        m_sprites.reserve(sprites);
        m_spriteRuns.reserve(runs);
    }
    // What camera-facing sprites turn to: the main camera's rotation (every view shares it).
    void SetBillboard(const glm::quat& rotation) { m_billboard = glm::mat4_cast(rotation); }
    const glm::mat4& Billboard() const { return m_billboard; }
    // A sprite's model matrix, as the batcher draws it.
    // Written out column by column: the same numbers as translate x rotate x scale, without the
    // two matrix products (a crowd has thousands of sprites in view).
    glm::mat4 SpriteModel(SpriteFacing facing, const SpriteItem& s) const {
        glm::mat4 m(1.0f);
        if (facing == SpriteFacing::Ground) {
            m[0][0] = s.size;
            m[2][2] = s.size;
        } else {
            m[0] = m_billboard[0] * s.size;
            m[1] = m_billboard[1] * s.size;
            m[2] = m_billboard[2] * s.size;
        }
        m[3] = glm::vec4(s.position, 1.0f);
        return m;
    }
    // The sprites as the rigid draws they stand for. For tools and tests.
    void ExpandSprites(std::vector<DrawItem>& out) const {
        for (const SpriteRun& r : m_spriteRuns)
            for (uint32_t i = r.first; i < r.first + r.count; ++i)
                out.push_back({r.mesh, r.material, SpriteModel(r.facing, m_sprites[i]), m_sprites[i].tint});
    }

    // Where renderers measure their level-of-detail distance from this frame: the main camera.
    // Without one (no camera, tools) every renderer draws its nearest detail.
    void SetLodOrigin(const glm::vec3& p) {
        m_lodOrigin = p;
        m_hasLodOrigin = true;
    }
    void ClearLodOrigin() { m_hasLodOrigin = false; }
    bool HasLodOrigin() const { return m_hasLodOrigin; }
    const glm::vec3& LodOrigin() const { return m_lodOrigin; }

private:
    // One sprite (a body's shadow) is the common case: no out-of-line resize for it.
    SpriteItem* GrowSprites(uint32_t first, uint32_t count) {
        if (count == 1) {
            return &m_sprites.emplace_back();
        }
        m_sprites.resize(first + count);
        return m_sprites.data() + first;
    }

    std::vector<DrawItem> m_items;
    uint64_t m_frame = 0;
    std::vector<BodyItem> m_bodies;
    std::vector<glm::mat4> m_bones;
    std::vector<SpriteItem> m_sprites;
    std::vector<SpriteRun> m_spriteRuns;
    glm::mat4 m_billboard{1.0f};
    const glm::mat4* m_shared = nullptr;
    uint32_t m_sharedCount = 0;
    uint32_t m_ownBase = 0;
    glm::vec3 m_lodOrigin{0.0f};
    bool m_hasLodOrigin = false;
};

// What a camera sees with: matrices for the backend plus the pieces billboards and fog need.
// World frame is left-handed (Y up, +Z forward, +X right); the view matrix flips Z into the
// right-handed space GL clips in.
struct CameraView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 background{0.19f, 0.30f, 0.47f, 1.0f};
    bool clearColor = true;
    bool clearDepth = true;

    static CameraView Perspective(const glm::vec3& position, const glm::quat& rotation, float fovYDegrees, float aspect,
                                  float nearPlane, float farPlane);
    glm::vec3 Forward() const { return rotation * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return rotation * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return rotation * glm::vec3(0, 1, 0); }
    // World point to pixel (x right, y down, origin top-left); z < 0 when behind the camera.
    glm::vec3 WorldToScreen(const glm::vec3& world, int width, int height) const;
};

// Scene-wide light and fog.
struct SceneLighting {
    glm::vec3 sunDirection = glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f)); // the way the light travels
    glm::vec3 sunColor{1.0f, 0.96f, 0.9f};
    float sunIntensity = 1.0f;
    glm::vec3 ambient{0.4f, 0.42f, 0.48f};
    bool fog = true;
    glm::vec4 fogColor{0.6f, 0.75f, 0.9f, 1.0f};
    float fogDensity = 0.01f; // clear for 20 m, then f = exp(-(density * (distance - 20))^2) (GLBackend.cpp)
};

} // namespace engine
