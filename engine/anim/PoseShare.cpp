/*
 * Two linear-probing hash tables let work done for one pose be found again within the same frame.
 * Slots hold indices into keys_ and locals_, and count as filled only while their stamp equals
 * stamp_, so BeginFrame must run before a frame's lookups. Interned rigs are separate and outlive
 * the frames.
 */
#include "engine/anim/PoseShare.h"

#include <cstring>

namespace engine {

uint64_t PoseKey::Hash() const {
    // FNV-1a over the words, then a final mix so low bits index the table well.
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < count; ++i) {
        h ^= words[i];
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

bool PoseKey::operator==(const PoseKey& o) const {
    // Only the first count words are compared; those beyond are never initialised.
    return count == o.count && std::memcmp(words, o.words, sizeof(uint32_t) * static_cast<size_t>(count)) == 0;
}

namespace {
// A bone key's low bits are just the anchor, so unmixed keys with the same anchor would all start
// probing at one slot.
uint64_t MixBone(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return k;
}
// Doubles an open-addressing table (256 slots at first), moving over this frame's entries.
template <typename Slot, typename HashOf>
void Rehash(std::vector<Slot>& table, uint32_t stamp, HashOf hashOf) {
    std::vector<Slot> old;
    old.swap(table);
    table.assign(old.empty() ? 256 : old.size() * 2, Slot{});
    const size_t mask = table.size() - 1;
    for (const Slot& e : old) {
        // Stale entries are dropped here, since their indices refer to arrays already cleared.
        if (e.stamp != stamp) continue;
        size_t i = hashOf(e) & mask;
        while (table[i].stamp == stamp) i = (i + 1) & mask;
        table[i] = e;
    }
}
}  // namespace

void PoseShare::BeginFrame(size_t expected) {
    // A new stamp empties every slot; after 2^32 frames the stamps come round, so clear once then.
    if (++stamp_ == 0) {
        for (Entry& e : table_) e = Entry{};
        for (BoneEntry& e : bones_) e = BoneEntry{};
        // Zero is the stamp of a default slot; as the current stamp it would make empty slots look
        // filled, and probing would never end.
        stamp_ = 1;
    }
    keys_.clear();
    locals_.clear();
    used_ = 0;
    sampled = reused = 0;
    if (expected > keys_.capacity()) keys_.reserve(expected);
    if (expected > locals_.capacity()) locals_.reserve(expected);
    while (expected * 2 > table_.size()) Grow();
    while (expected * 2 > bones_.size()) GrowBones();
}

uint32_t PoseShare::Find(const PoseKey& key) const {
    if (table_.empty()) return kNone;
    const uint64_t h = key.Hash();
    const size_t mask = table_.size() - 1;
    // Ends because the table is at most half full, so a probe meets an empty slot.
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Entry& e = table_[i];
        if (e.stamp != stamp_) return kNone;
        if (e.hash == h && keys_[e.key] == key) return e.palette;
    }
}

void PoseShare::Insert(const PoseKey& key, uint32_t palette) {
    // With 256 slots the 129th entry triggers growth: 129 * 2 = 258. An empty table gets its first
    // slots here too.
    if ((used_ + 1) * 2 > table_.size()) Grow();
    const uint64_t h = key.Hash();
    const size_t mask = table_.size() - 1;
    size_t i = h & mask;
    while (table_[i].stamp == stamp_) i = (i + 1) & mask;
    // The index is taken before the push_back below, so it is the new key's position.
    table_[i] = Entry{h, stamp_, static_cast<uint32_t>(keys_.size()), palette};
    keys_.push_back(key);
    ++used_;
}

void PoseShare::Grow() {
    Rehash(table_, stamp_, [](const Entry& e) { return e.hash; });
}

// The uint16_t casts keep a negative anchor from sign-extending over the other fields: palette 2,
// bone 5, anchor -1 gives 0x000000020005ffff.
static uint64_t BoneKey(uint32_t palette, int bone, int anchor) {
    return static_cast<uint64_t>(palette) << 32 | static_cast<uint64_t>(static_cast<uint16_t>(bone)) << 16 |
           static_cast<uint16_t>(anchor);
}

// The result points into locals_, so a later InsertBone or BeginFrame can invalidate it.
const PoseShare::BoneLocal* PoseShare::FindBone(uint32_t palette, int bone, int anchor) const {
    if (bones_.empty()) return nullptr;
    const uint64_t k = BoneKey(palette, bone, anchor);
    const size_t mask = bones_.size() - 1;
    for (size_t i = MixBone(k) & mask;; i = (i + 1) & mask) {
        const BoneEntry& e = bones_[i];
        if (e.stamp != stamp_) return nullptr;
        if (e.key == k) return &locals_[e.local];
    }
}

void PoseShare::InsertBone(uint32_t palette, int bone, int anchor, const BoneLocal& local) {
    if ((locals_.size() + 1) * 2 > bones_.size()) GrowBones();
    const uint64_t k = BoneKey(palette, bone, anchor);
    const size_t mask = bones_.size() - 1;
    size_t i = MixBone(k) & mask;
    while (bones_[i].stamp == stamp_) i = (i + 1) & mask;
    bones_[i] = BoneEntry{k, stamp_, static_cast<uint32_t>(locals_.size())};
    locals_.push_back(local);
}

void PoseShare::GrowBones() {
    Rehash(bones_, stamp_, [](const BoneEntry& e) { return MixBone(e.key); });
}

// Searches linearly by exact equality. Each rig has its own allocation, so returned pointers stay
// valid when the vector grows, and equal rigs yield the same pointer.
const PaletteRig* PoseShare::Intern(const PaletteRig& rig) {
    static std::vector<std::unique_ptr<PaletteRig>> rigs;
    for (const auto& r : rigs)
        if (*r == rig) return r.get();
    rigs.push_back(std::make_unique<PaletteRig>(rig));
    return rigs.back().get();
}

}  // namespace engine
