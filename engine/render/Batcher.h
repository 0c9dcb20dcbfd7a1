#pragma once

#include "engine/render/FrameStats.h"
#include "engine/render/RenderQueue.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

// Six planes (inside where dot(n, p) + d >= 0) from a view-projection matrix.
struct Frustum {
    glm::vec4 planes[6];
    static Frustum FromMatrix(const glm::mat4& viewProjection);
    // Every plane tested, no early way out: most of what is tested is in view. Inline: a crowd's
    // thousands of sprites are tested one by one.
    bool IntersectsSphere(const glm::vec3& center, float radius) const {
        bool inside = true;
        for (const glm::vec4& p : planes) {
            inside &= !(glm::dot(glm::vec3(p), center) + p.w < -radius);
        }
        return inside;
    }
};

// Per-instance data as the shaders read it: model matrix columns, tint, and for a body the
// index of its first bone in the frame's palette (skin.x).
struct InstanceData {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 skin{0.0f};
};

// A run of instances drawn with one call.
struct Batch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr; // the first of the run; all share its BatchKey
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    bool skinned = false;       // a body section: vertices move with the instance's bones
    bool materialColor = false; // gear on a body: coloured by its own material, not the body's
};

// Culls a queue against a camera and groups what is left into instanced batches. A body is culled
// as a whole and written as one instance; each section of its shape is one draw over the
// instances of every body of that shape and material.
// Opaque items (render order below 3000) come first, grouped by order, material and mesh, each
// group in queue order; blended ones follow from order 3000 on, back to front, merging neighbours
// that can share a draw. Additive ones are not sorted among themselves (adding light is the same
// in any order): each only goes between the sorted alpha-blended draws it lies between, so a
// crowd's thousands of trail quads cost no sort. Sprites get their matrix only when in view.
// Owns its buffers and reuses them every frame.
class Batcher {
public:
    void Build(const RenderQueue& queue, const CameraView& camera, FrameStats& stats);

    const std::vector<Batch>& Batches() const { return m_batches; }
    const std::vector<InstanceData>& Instances() const { return m_instances; }
    // The frame's bone palette the skinned batches index (the queue's: shared, then its own).
    const RenderQueue& Queue() const { return *m_queue; }

private:
    struct SortEntry {
        uint64_t primary;   // render order, then material key
        uint64_t secondary; // mesh id or inverted depth
        uint32_t item;
    };
    // One group of opaque items: a crowd's thousands of parts fall into a few dozen of these, so
    // they are ordered by counting instead of by sorting every item.
    struct Group {
        uint64_t primary;
        uint64_t secondary;
        uint32_t count;
        uint32_t rank;      // place in key order
    };
    struct OpaqueEntry {
        uint32_t item;
        uint32_t group;
    };
    // An additive draw waiting for its place among the sorted blended ones.
    struct GlowEntry {
        uint64_t primary;   // render order, as in SortEntry
        uint32_t depth;     // inverted depth, as in SortEntry
        uint32_t item;
        uint32_t kind;      // index into m_glowKinds: one per mesh and batch key
        uint32_t slot;      // the sorted blended entry it draws before (m_entries.size(): after all)
    };
    struct GlowKind {
        const Mesh* mesh;
        uint64_t key;
    };
    uint32_t GroupOf(uint64_t primary, uint64_t secondary);
    uint32_t GlowKindOf(const Mesh* mesh, uint64_t key);
    void FileSprites(const SpriteRun& run, uint32_t r, const Frustum& frustum, const CameraView& camera, const glm::vec3& forward,
                     FrameStats& stats);
    void SortBlended();
    bool SortBlendedByKeys();
    void PlaceGlows();
    void EmitEntry(uint32_t entry, FrameStats& stats);
    void EmitSprite(uint32_t index);
    void Emit(const DrawItem& item, FrameStats& stats);
    void Emit(const Mesh* mesh, const Material* material, const glm::mat4& model, const glm::vec4& color, FrameStats& stats);
    void EmitBodies(const BodyItem* const* bodies, uint32_t count, FrameStats& stats);

    std::vector<SortEntry> m_entries;   // blended
    std::vector<SortEntry> m_entriesScratch;
    std::vector<uint64_t> m_depthKeys;  // blended entries as (order, depth, material, place) keys
    std::vector<uint64_t> m_depthKeysScratch;
    std::vector<uint32_t> m_counts;     // the counting sorts' buckets
    std::vector<OpaqueEntry> m_opaque;  // visible opaque items, queue order
    std::vector<OpaqueEntry> m_sortedOpaque;
    std::vector<Group> m_groups;
    std::vector<uint32_t> m_groupOrder;
    std::vector<int32_t> m_table;       // open addressing: group index or -1
    std::vector<Batch> m_batches;
    std::vector<InstanceData> m_instances;
    std::vector<const BodyItem*> m_run;   // bodies of one group, while emitting
    std::vector<GlowEntry> m_glows;
    std::vector<GlowEntry> m_glowsSorted;
    std::vector<GlowKind> m_glowKinds;
    std::vector<uint32_t> m_spriteRun;    // each sprite's run in the queue
    std::vector<glm::vec4> m_runColor;    // each sprite run's material colour
    std::vector<uint32_t> m_runTriangles; // each sprite run's mesh's triangles
    uint32_t m_emitRun = UINT32_MAX;      // the sprite run the last instance came from, if it was a sprite
    uint64_t m_spriteTriangles = 0;       // triangles of the sprites emitted, added to the frame's at the end
    const RenderQueue* m_queue = &m_noQueue;
    RenderQueue m_noQueue;
};

} // namespace engine
