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
    return count == o.count && std::memcmp(words, o.words, sizeof(uint32_t) * static_cast<size_t>(count)) == 0;
}

void PoseShare::BeginFrame(size_t expected) {
    if (used_ > 0)
        for (Entry& e : table_) e = Entry{};
    keys_.clear();
    used_ = 0;
    sampled = reused = 0;
    if (expected > keys_.capacity()) keys_.reserve(expected);
    while (expected * 2 > table_.size()) Grow();
}

uint32_t PoseShare::Find(const PoseKey& key) const {
    if (table_.empty()) return kNone;
    const uint64_t h = key.Hash();
    const size_t mask = table_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Entry& e = table_[i];
        if (e.key == kNone) return kNone;
        if (e.hash == h && keys_[e.key] == key) return e.palette;
    }
}

void PoseShare::Insert(const PoseKey& key, uint32_t palette) {
    if ((used_ + 1) * 2 > table_.size()) Grow();
    const uint64_t h = key.Hash();
    const size_t mask = table_.size() - 1;
    size_t i = h & mask;
    while (table_[i].key != kNone) i = (i + 1) & mask;
    table_[i] = Entry{h, static_cast<uint32_t>(keys_.size()), palette};
    keys_.push_back(key);
    ++used_;
}

void PoseShare::Grow() {
    std::vector<Entry> old;
    old.swap(table_);
    table_.assign(old.empty() ? 256 : old.size() * 2, Entry{});
    const size_t mask = table_.size() - 1;
    for (const Entry& e : old) {
        if (e.key == kNone) continue;
        size_t i = e.hash & mask;
        while (table_[i].key != kNone) i = (i + 1) & mask;
        table_[i] = e;
    }
}

const PaletteRig* PoseShare::Intern(const PaletteRig& rig) {
    static std::vector<std::unique_ptr<PaletteRig>> rigs;
    for (const auto& r : rigs)
        if (*r == rig) return r.get();
    rigs.push_back(std::make_unique<PaletteRig>(rig));
    return rigs.back().get();
}

}  // namespace engine
