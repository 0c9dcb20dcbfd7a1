#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Base of everything a Ref can point at: game objects and components.
// Each live object owns one slot in a process-wide table; a Ref remembers the slot and its
// generation, so it reads null once the object is gone without owning anything.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    uint32_t Slot() const { return slot_; }
    uint32_t Generation() const { return generation_; }

    // Resolves a slot and generation back to a live object, or null. Inline: every Ref read of a
    // crowd's frame comes through here.
    static Object* Resolve(uint32_t slot, uint32_t generation) {
        if (slot >= slots_.size()) return nullptr;
        const SlotEntry& e = slots_[slot];
        return e.generation == generation ? e.object : nullptr;
    }
    static int LiveCount();

private:
    struct SlotEntry {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    // Main-thread only, like the rest of the object model.
    static inline std::vector<SlotEntry> slots_;

    int instanceId_;
    uint32_t slot_;
    uint32_t generation_;
};

}  // namespace engine
