/*
 * Maps crowd members to their claimers in a flat vector that is searched linearly by pointer.
 * Remove blanks a slot and pushes its index on a stack, which Add pops before it grows the vector,
 * so other entries never move. count_ equals the slots minus the free ones.
 */
#include "game/gameplay/ClaimTable.h"

namespace rookmarch::managers {

int ClaimTable::Find(const Stridewell::Controller* player) const {
    // Free slots hold a null key, so without this a null lookup would match one of them.
    if (!player) return -1;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].player == player) return static_cast<int>(i);
    return -1;
}

bool ClaimTable::Add(Stridewell::Controller* player) {
    if (!player || Find(player) >= 0) return false;
    if (!freeSlots_.empty()) {
        // After removing slot 0 and then slot 1, the next Add fills 1 and the one after it 0.
        const int slot = freeSlots_.back();
        freeSlots_.pop_back();
        slots_[static_cast<size_t>(slot)] = Entry{player, nullptr};
    } else {
        slots_.push_back(Entry{player, nullptr});
    }
    ++count_;
    return true;
}

bool ClaimTable::Remove(const Stridewell::Controller* player) {
    const int slot = Find(player);
    if (slot < 0) return false;
    slots_[static_cast<size_t>(slot)] = Entry{};
    freeSlots_.push_back(slot);
    --count_;
    return true;
}

Stridewell::Controller* ClaimTable::ClaimerOf(const Stridewell::Controller* player) const {
    const int slot = Find(player);
    return slot < 0 ? nullptr : slots_[static_cast<size_t>(slot)].claimer;
}

bool ClaimTable::SetClaimer(const Stridewell::Controller* player, Stridewell::Controller* claimer) {
    const int slot = Find(player);
    if (slot < 0) return false;
    slots_[static_cast<size_t>(slot)].claimer = claimer;
    return true;
}

void ClaimTable::Clear() {
    slots_.clear();
    freeSlots_.clear();
    count_ = 0;
}

}  // namespace rookmarch::managers
