/*
 * Gives live objects a slot in a shared table and takes it back when they die, so a slot and
 * generation pair can be checked without owning the object.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
struct SlotEntry {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// Main-thread only, like the rest of the object model.
std::vector<SlotEntry> g_slots;
std::vector<uint32_t> g_freeSlots;
int g_nextInstanceId = 1;
int g_live = 0;
}  // namespace

Object::Object() : instanceId_(g_nextInstanceId++) {
    if (!g_freeSlots.empty()) {
        slot_ = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(g_slots.size());
        g_slots.emplace_back();
    }
    g_slots[slot_].object = this;
    generation_ = g_slots[slot_].generation;
    ++g_live;
}

Object::~Object() {
    SlotEntry& e = g_slots[slot_];
    e.object = nullptr;
    // Outdates old references: after slot 5 at generation 1 is freed, (5, 1) resolves to null even
    // when a new object takes slot 5 at generation 2.
    ++e.generation;
    g_freeSlots.push_back(slot_);
    --g_live;
}

Object* Object::Resolve(uint32_t slot, uint32_t generation) {
    if (slot >= g_slots.size()) return nullptr;
    const SlotEntry& e = g_slots[slot];
    return e.generation == generation ? e.object : nullptr;
}

int Object::LiveCount() { return g_live; }

}  // namespace engine
