#include "engine/render/Batcher.h"

#include <algorithm>
#include <cstring>

namespace engine {

// glm stores columns first, so m[c][r] gathers a row. A clip-space point is inside when -w <= x <=
// w, and x + w >= 0 is the plane row3 + row0; the other five follow the same way.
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
    // Unit normals make the plane distance a world length that IntersectsSphere can compare with a
    // radius; a zero normal is left alone to avoid dividing by zero.
    for (glm::vec4& p : f.planes) {
        float len = glm::length(glm::vec3(p));
        if (len > 0.0f) {
            p /= len;
        }
    }
    return f;
}

namespace {

uint32_t DepthKey(float depth) {
    // Non-negative float bits order like the floats themselves.
    depth = std::max(depth, 0.0f);
    uint32_t u = 0;
    std::memcpy(&u, &depth, sizeof u);
    return u;
}

// Entries of the sort lists: an item's index, or a body's or a sprite's with its flag; group keys
// of body and sprite groups carry the flag too.
constexpr uint32_t kBodyFlag = 0x80000000u;
constexpr uint32_t kSpriteFlag = 0x40000000u;
constexpr uint32_t kIndexMask = 0x3fffffffu;
constexpr uint64_t kBodyFlag64 = 1ull << 63;
constexpr uint64_t kSpriteFlag64 = 1ull << 62;

// Groups a frame is expected to hold at most (materials times meshes in view); more only grow the lists.
constexpr size_t kGroupRoom = 256;

// The final shifts carry high bits down, since GroupOf keeps just the low bits of the hash while
// the render order sits in the top 16 bits of primary.
uint64_t Hash(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9e3779b97f4a7c15ull ^ (b + 0x7f4a7c159e3779b9ull + (a << 6) + (a >> 2));
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

// The batcher's one sort: `to` gets `from` ordered by bucketOf(element), a number below `buckets`;
// equal buckets keep their order in `from` (stable), so passes can be chained least significant
// first. `counts` is scratch, kept by the caller so that steady frames allocate nothing.
template <class T, class BucketOf>
void CountingSort(const std::vector<T>& from, std::vector<T>& to, size_t buckets, std::vector<uint32_t>& counts,
                  BucketOf bucketOf) {
    counts.assign(buckets + 1, 0);
    for (const T& e : from) ++counts[bucketOf(e) + 1];
    for (size_t b = 1; b <= buckets; ++b) counts[b] += counts[b - 1];
    to.resize(from.size());
    for (const T& e : from) to[counts[bucketOf(e)]++] = e;
}

} // namespace

// Finds or adds a group by linear probing. The table size is a power of two, so a mask replaces
// the modulo, and growing at half full leaves an empty slot to end the probe.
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

void Batcher::Emit(const Mesh* mesh, const Material* material, const glm::mat4& model, const glm::vec4& color,
                   FrameStats& stats) {
    bool merge = false;
    if (!m_batches.empty()) {
        const Batch& last = m_batches.back();
        merge = !last.skinned && last.mesh == mesh &&
                (last.material == material || last.material->BatchKey() == material->BatchKey());
    }
    if (merge) {
        ++m_batches.back().instanceCount;
    } else {
        m_batches.push_back({mesh, material, static_cast<uint32_t>(m_instances.size()), 1});
    }
    m_instances.push_back({model, color, glm::vec4(0.0f)});
    stats.triangles += mesh->TriangleCount();
    m_emitRun = UINT32_MAX;
}

void Batcher::Emit(const DrawItem& it, FrameStats& stats) {
    Emit(it.mesh, it.material, it.model, it.material->BaseColor() * it.tint, stats);
}

inline void Batcher::EmitSprite(uint32_t index) {
    // A sprite after one of its own run joins its draw for sure (same mesh, same material);
    // only the first of a stretch asks the last draw.
    const uint32_t r = m_spriteRun[index];
    const SpriteRun& run = m_queue->SpriteRuns()[r];
    if (r == m_emitRun) {
        ++m_batches.back().instanceCount;
    } else {
        bool merge = false;
        if (!m_batches.empty()) {
            const Batch& last = m_batches.back();
            merge = !last.skinned && last.mesh == run.mesh &&
                    (last.material == run.material || last.material->BatchKey() == run.material->BatchKey());
        }
        if (merge) {
            ++m_batches.back().instanceCount;
        } else {
            m_batches.push_back({run.mesh, run.material, static_cast<uint32_t>(m_instances.size()), 1});
        }
        m_emitRun = r;
    }
    const SpriteItem& sprite = m_queue->Sprites()[index];
    m_instances.push_back({m_queue->SpriteModel(run.facing, sprite), m_runColor[r] * sprite.tint, glm::vec4(0.0f)});
    m_spriteTriangles += m_runTriangles[r];
}

void Batcher::EmitEntry(uint32_t entry, FrameStats& stats) {
    const uint32_t index = entry & kIndexMask;
    if ((entry & kBodyFlag) != 0) {
        const BodyItem* body = &m_queue->Bodies()[index];
        EmitBodies(&body, 1, stats);
    } else if ((entry & kSpriteFlag) != 0) {
        EmitSprite(index);
    } else {
        Emit(m_queue->Items()[index], stats);
    }
}

void Batcher::SortBlended() {
    // Entries were filed with their item numbers rising (items, sprites, then bodies), and every
    // pass below is stable: the order is that of (primary, secondary, item), ties never flicker.
    const size_t n = m_entries.size();
    if (n < 64) {
        std::sort(m_entries.begin(), m_entries.end(), [](const SortEntry& a, const SortEntry& b) {
            if (a.primary != b.primary) return a.primary < b.primary;
            if (a.secondary != b.secondary) return a.secondary < b.secondary;
            return a.item < b.item;
        });
        return;
    }
    if (SortBlendedByKeys()) return;
    // Least significant byte first, skipping the bytes every entry shares.
    uint64_t diffPrimary = 0, diffSecondary = 0;
    const SortEntry first = m_entries[0];
    for (const SortEntry& e : m_entries) {
        diffPrimary |= e.primary ^ first.primary;
        diffSecondary |= e.secondary ^ first.secondary;
    }
    auto pass = [&](bool primary, int shift) {
        CountingSort(m_entries, m_entriesScratch, 256, m_counts,
                     [primary, shift](const SortEntry& e) { return ((primary ? e.primary : e.secondary) >> shift) & 0xff; });
        m_entries.swap(m_entriesScratch);
    };
    for (int shift = 0; shift < 64; shift += 8)
        if (((diffSecondary >> shift) & 0xff) != 0) pass(false, shift);
    for (int shift = 0; shift < 64; shift += 8)
        if (((diffPrimary >> shift) & 0xff) != 0) pass(true, shift);
}

bool Batcher::SortBlendedByKeys() {
    // A frame's blended draws hold a few orders and materials (puffs, smoke, flashes) and differ
    // mostly in depth. Then each entry's order is one 8-byte key: the rank of its render order
    // (4 bits), its inverted depth (32), the rank of its material key (4) and its place in the list
    // (24). The passes move keys instead of whole entries, only over the key bytes that differ, and
    // the entries follow their keys once at the end. More orders or materials: the caller sorts
    // the entries themselves.
    constexpr uint32_t kMost = 16;
    const size_t n = m_entries.size();
    if (n >= (1u << 24)) return false;
    uint64_t orders[kMost];
    uint32_t materials[kMost];
    uint32_t orderCount = 0, materialCount = 0, order = 0, material = 0;
    uint64_t diff = 0;
    m_depthKeys.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const SortEntry& e = m_entries[i];
        const uint32_t materialKey = static_cast<uint32_t>(e.secondary);
        if (orderCount == 0 || orders[order] != e.primary) {
            for (order = 0; order < orderCount && orders[order] != e.primary; ++order) {}
            if (order == orderCount) {
                if (orderCount == kMost) return false;
                orders[orderCount++] = e.primary;
            }
        }
        if (materialCount == 0 || materials[material] != materialKey) {
            for (material = 0; material < materialCount && materials[material] != materialKey; ++material) {}
            if (material == materialCount) {
                if (materialCount == kMost) return false;
                materials[materialCount++] = materialKey;
            }
        }
        const uint64_t key = (static_cast<uint64_t>(order) << 60) | ((e.secondary >> 32) << 28) | (static_cast<uint64_t>(material) << 24) | i;
        m_depthKeys[i] = key;
        diff |= key ^ m_depthKeys[0];  // which bytes differ: the same for found indices and ranks
    }
    // Found in queue order; ranked in key order.
    auto ranks = [](const auto* values, uint32_t count, uint32_t* rank) {
        for (uint32_t a = 0; a < count; ++a) {
            rank[a] = 0;
            for (uint32_t b = 0; b < count; ++b) rank[a] += values[b] < values[a] ? 1 : 0;
        }
    };
    uint32_t orderRank[kMost], materialRank[kMost];
    ranks(orders, orderCount, orderRank);
    ranks(materials, materialCount, materialRank);
    bool found = true;  // found in key order already (one order, one material): nothing to rewrite
    for (uint32_t a = 0; a < orderCount; ++a) found = found && orderRank[a] == a;
    for (uint32_t a = 0; a < materialCount; ++a) found = found && materialRank[a] == a;
    if (!found) {
        const uint64_t rankBits = (0xfull << 60) | (0xfull << 24);
        for (uint64_t& k : m_depthKeys) {
            k = (k & ~rankBits) | (static_cast<uint64_t>(orderRank[k >> 60]) << 60) |
                (static_cast<uint64_t>(materialRank[(k >> 24) & 0xf]) << 24);
        }
    }
    for (int shift = 24; shift < 64; shift += 8) {
        if (((diff >> shift) & 0xff) == 0) continue;
        CountingSort(m_depthKeys, m_depthKeysScratch, 256, m_counts, [shift](uint64_t k) { return (k >> shift) & 0xff; });
        m_depthKeys.swap(m_depthKeysScratch);
    }
    m_entriesScratch.resize(n);
    for (size_t i = 0; i < n; ++i) m_entriesScratch[i] = m_entries[m_depthKeys[i] & 0xffffffu];
    m_entries.swap(m_entriesScratch);
    return true;
}

uint32_t Batcher::GlowKindOf(const Mesh* mesh, uint64_t key) {
    for (size_t k = m_glowKinds.size(); k-- > 0;)
        if (m_glowKinds[k].mesh == mesh && m_glowKinds[k].key == key) return static_cast<uint32_t>(k);
    m_glowKinds.push_back({mesh, key});
    return static_cast<uint32_t>(m_glowKinds.size() - 1);
}

void Batcher::PlaceGlows() {
    if (m_glows.empty()) return;
    const uint32_t sorted = static_cast<uint32_t>(m_entries.size());
    if (sorted > 0) {
        for (GlowEntry& g : m_glows) {
            // After every sorted entry of a lower order, or of its order and as far or farther.
            const auto at = std::partition_point(m_entries.begin(), m_entries.end(), [&](const SortEntry& e) {
                return e.primary < g.primary || (e.primary == g.primary && static_cast<uint32_t>(e.secondary >> 32) <= g.depth);
            });
            g.slot = static_cast<uint32_t>(at - m_entries.begin());
        }
    }
    if (sorted == 0 && m_glowKinds.size() == 1) return; // one place, one draw: queue order as it is
    // Ordered by place, then by kind (so each place draws a few runs), each in queue order: two
    // stable counting passes.
    CountingSort(m_glows, m_glowsSorted, m_glowKinds.size(), m_counts, [](const GlowEntry& g) { return g.kind; });
    CountingSort(m_glowsSorted, m_glows, sorted + 1, m_counts, [](const GlowEntry& g) { return g.slot; });
}

void Batcher::EmitBodies(const BodyItem* const* bodies, uint32_t count, FrameStats& stats) {
    const BodyItem& first = *bodies[0];
    const uint32_t firstInstance = static_cast<uint32_t>(m_instances.size());
    m_instances.resize(firstInstance + count);
    InstanceData* out = m_instances.data() + firstInstance;
    for (uint32_t i = 0; i < count; ++i) {
        // Bodies of one group share the batch key, not always the colour (a recoloured copy).
        const BodyItem& b = *bodies[i];
        out[i].model = b.root;
        out[i].color = b.material->BaseColor();
        out[i].skin = glm::vec4(static_cast<float>(b.firstBone), 0.0f, 0.0f, 0.0f);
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
    m_emitRun = UINT32_MAX;
}

void Batcher::FileSprites(const SpriteRun& run, uint32_t r, const Frustum& frustum, const CameraView& camera,
                          const glm::vec3& forward, FrameStats& stats) {
    // Sprites: culled by their point and size, no matrix made for those out of view. What the
    // material decides (order, blend, key, group) is the same for the whole run.
    const std::vector<SpriteItem>& sprites = m_queue->Sprites();
    const Material* material = run.material;
    m_runColor[r] = material->BaseColor();
    m_runTriangles[r] = run.mesh->TriangleCount();
    const MeshBounds& b = run.mesh->Bounds();
    const glm::mat3 billboard(m_queue->Billboard());
    const bool ground = run.facing == SpriteFacing::Ground;
    const int order = material->RenderOrder();
    const bool blended = order >= 3000;
    const bool additive = blended && material->Blend() == BlendMode::Additive;
    const uint64_t key = material->BatchKey();
    const uint64_t primary = blended ? static_cast<uint64_t>(order) << 48
                                     : (static_cast<uint64_t>(order) << 48) ^ (key & 0xffffffffffffull);
    const uint64_t secondary = kSpriteFlag64 | run.mesh->Id();
    uint32_t group = UINT32_MAX, kind = UINT32_MAX;  // found at the first sprite in view
    for (uint32_t i = run.first; i < run.first + run.count; ++i) {
        const SpriteItem& sprite = sprites[i];
        const float size = std::abs(sprite.size);
        const glm::vec3 center = ground ? sprite.position + b.center * glm::vec3(sprite.size, 1.0f, sprite.size)
                                        : sprite.position + billboard * (b.center * sprite.size);
        if (!frustum.IntersectsSphere(center, b.radius * (ground ? std::max(size, 1.0f) : size))) {
            ++stats.culled;
            continue;
        }
        const uint32_t entry = i | kSpriteFlag;
        if (!blended) {
            if (group == UINT32_MAX) group = GroupOf(primary, secondary);
            ++m_groups[group].count;
            m_opaque.push_back({entry, group});
            continue;
        }
        // Back to front: larger depth first, so invert the depth.
        const uint32_t inverted = ~DepthKey(glm::dot(center - camera.position, forward));
        if (additive) {
            if (kind == UINT32_MAX) kind = GlowKindOf(run.mesh, key);
            m_glows.push_back({primary, inverted, entry, kind, 0});
        } else {
            m_entries.push_back({primary, (static_cast<uint64_t>(inverted) << 32) | (key & 0xffffffffu), entry});
        }
    }
}

void Batcher::Build(const RenderQueue& queue, const CameraView& camera, FrameStats& stats) {
    m_entries.clear();
    m_opaque.clear();
    m_groups.clear();
    m_batches.clear();
    m_instances.clear();
    m_glows.clear();
    m_glowKinds.clear();
    m_emitRun = UINT32_MAX;
    m_spriteTriangles = 0;
    std::fill(m_table.begin(), m_table.end(), -1);
    m_queue = &queue;

    const Frustum frustum = Frustum::FromMatrix(camera.viewProjection);
    const glm::vec3 forward = camera.Forward();
    const std::vector<DrawItem>& items = queue.Items();
    const std::vector<BodyItem>& bodies = queue.Bodies();
    const std::vector<SpriteItem>& sprites = queue.Sprites();
    const std::vector<SpriteRun>& runs = queue.SpriteRuns();
    const size_t total = items.size() + bodies.size() + sprites.size();
    stats.submitted += static_cast<uint32_t>(total);
    // Sized for the whole queue and then some: how many items are blended, culled or submitted
    // changes every frame, and lists sized by those counts would grow at every new peak.
    if (m_groups.capacity() < kGroupRoom) {
        m_groups.reserve(kGroupRoom);
        m_groupOrder.reserve(kGroupRoom);
        m_table.assign(2 * kGroupRoom, -1);
        m_glowKinds.reserve(kGroupRoom);
    }
    if (m_opaque.capacity() < total) {
        const size_t room = total + total / 2;
        m_entries.reserve(room);
        m_entriesScratch.reserve(room);
        m_depthKeys.reserve(room);
        m_depthKeysScratch.reserve(room);
        m_opaque.reserve(room);
        m_sortedOpaque.reserve(room);
        m_run.reserve(room);
        m_glows.reserve(room);
        m_glowsSorted.reserve(room);
        m_counts.reserve(room + 1);
    }
    if (m_instances.capacity() < total) m_instances.reserve(total + total / 2);
    if (m_spriteRun.capacity() < sprites.size()) m_spriteRun.reserve(sprites.size() + sprites.size() / 2);
    if (m_runColor.capacity() < runs.size()) {
        m_runColor.reserve(runs.size() + runs.size() / 2);
        m_runTriangles.reserve(runs.size() + runs.size() / 2);
    }
    m_spriteRun.resize(sprites.size());
    m_runColor.resize(runs.size());
    m_runTriangles.resize(runs.size());

    uint64_t lastPrimary = 0, lastSecondary = 0;
    uint32_t lastGroup = UINT32_MAX;
    auto file = [&](uint32_t entry, const Material* material, const glm::vec3& center, uint64_t secondary,
                    const Mesh* mesh) {
        const int order = material->RenderOrder();
        if (order >= 3000) {
            // Back to front: larger depth first, so invert the depth.
            const float depth = glm::dot(center - camera.position, forward);
            const uint64_t primary = static_cast<uint64_t>(order) << 48;
            const uint32_t inverted = ~DepthKey(depth);
            if (mesh != nullptr && material->Blend() == BlendMode::Additive) {
                m_glows.push_back({primary, inverted, entry, GlowKindOf(mesh, material->BatchKey()), 0});
                return;
            }
            SortEntry e;
            e.item = entry;
            e.primary = primary;
            e.secondary = (static_cast<uint64_t>(inverted) << 32) | (material->BatchKey() & 0xffffffffu);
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
        m_opaque.push_back({entry, lastGroup});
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
        file(i, it.material, center, it.mesh->Id(), it.mesh);
    }
    for (uint32_t r = 0; r < runs.size(); ++r) {
        const SpriteRun& run = runs[r];
        std::fill(m_spriteRun.begin() + run.first, m_spriteRun.begin() + run.first + run.count, r);
        if (run.mesh == nullptr || run.material == nullptr || run.mesh->Indices().empty()) {
            continue;
        }
        FileSprites(run, r, frustum, camera, forward, stats);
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
        file(i | kBodyFlag, b.material, center, kBodyFlag64 | b.shape->Id(), nullptr);
    }
    // Opaque: groups in key order, each group's items in queue order (a counting sort, stable).
    m_groupOrder.resize(m_groups.size());
    for (uint32_t g = 0; g < m_groups.size(); ++g) m_groupOrder[g] = g;
    std::sort(m_groupOrder.begin(), m_groupOrder.end(), [&](uint32_t a, uint32_t b) {
        const Group& ga = m_groups[a];
        const Group& gb = m_groups[b];
        return ga.primary != gb.primary ? ga.primary < gb.primary : ga.secondary < gb.secondary;
    });
    for (uint32_t k = 0; k < m_groupOrder.size(); ++k) m_groups[m_groupOrder[k]].rank = k;
    CountingSort(m_opaque, m_sortedOpaque, m_groups.size(), m_counts, [&](const OpaqueEntry& e) { return m_groups[e.group].rank; });

    // Alpha-blended: each its own depth; sorted whole. The additive ones then find their places among them.
    SortBlended();
    PlaceGlows();

    // Every visible item is one instance: room for all of them now, none grows while emitting.
    const size_t visible = m_sortedOpaque.size() + m_entries.size() + m_glows.size();
    if (m_instances.capacity() < visible) m_instances.reserve(visible);
    uint32_t begin = 0;
    for (uint32_t g : m_groupOrder) {
        const Group& group = m_groups[g];
        const uint32_t end = begin + group.count;
        if ((group.secondary & kBodyFlag64) != 0) {
            m_run.clear();
            for (uint32_t k = begin; k < end; ++k) m_run.push_back(&bodies[m_sortedOpaque[k].item & kIndexMask]);
            EmitBodies(m_run.data(), static_cast<uint32_t>(m_run.size()), stats);
        } else if ((group.secondary & kSpriteFlag64) != 0) {
            for (uint32_t k = begin; k < end; ++k) EmitSprite(m_sortedOpaque[k].item & kIndexMask);
        } else {
            for (uint32_t k = begin; k < end; ++k) EmitEntry(m_sortedOpaque[k].item, stats);
        }
        begin = end;
    }
    size_t glow = 0;
    for (size_t k = 0; k <= m_entries.size(); ++k) {
        for (; glow < m_glows.size() && m_glows[glow].slot == k; ++glow) EmitEntry(m_glows[glow].item, stats);
        if (k < m_entries.size()) EmitEntry(m_entries[k].item, stats);
    }
    stats.triangles += m_spriteTriangles;
    stats.visible += static_cast<uint32_t>(visible);
    stats.instances += static_cast<uint32_t>(visible);
    stats.batches += static_cast<uint32_t>(m_batches.size());
}

} // namespace engine
