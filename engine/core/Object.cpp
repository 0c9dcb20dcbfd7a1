/*
 * Gives each new object a slot in the shared table, taking the last freed slot before growing the
 * table, and frees the slot on destruction.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
std::vector<uint32_t> g_freeSlots;
int g_nextInstanceId = 1;
int g_live = 0;
}  // namespace

Object::Object() : instanceId_(g_nextInstanceId++) {
    if (!g_freeSlots.empty()) {
        slot_ = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[slot_].object = this;
    generation_ = slots_[slot_].generation;
    ++g_live;
}

Object::~Object() {
    SlotEntry& e = slots_[slot_];
    e.object = nullptr;
    // Raised before the slot is reused: a Ref that holds generation 1 reads null when the next
    // object here has 2.
    ++e.generation;
    g_freeSlots.push_back(slot_);
    --g_live;
}

int Object::LiveCount() { return g_live; }

}  // namespace engine
