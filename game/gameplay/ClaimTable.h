#pragma once

#include <cstddef>
#include <vector>

namespace Stridewell {
class Controller;
}

namespace rookmarch::managers {

// GameplayManager.players: one entry per registered crowd member, holding the opponent that has
// claimed it (or none). Walked in slot order, which is insertion order until an entry is removed;
// a later insertion then takes the most recently freed slot, like the hash map the opponents'
// tie-break was tuned on. Slots are reused, so a steady run allocates nothing.
class ClaimTable {
public:
    struct Entry {
        Stridewell::Controller* player = nullptr;   // the key; null in a free slot
        Stridewell::Controller* claimer = nullptr;  // the opponent that picked it, or null
    };

    class Iterator {
    public:
        Iterator(const std::vector<Entry>* slots, size_t i) : slots_(slots), i_(i) { Skip(); }
        const Entry& operator*() const { return (*slots_)[i_]; }
        const Entry* operator->() const { return &(*slots_)[i_]; }
        Iterator& operator++() { ++i_; Skip(); return *this; }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }
        bool operator!=(const Iterator& o) const { return i_ != o.i_; }

    private:
        void Skip() { while (i_ < slots_->size() && !(*slots_)[i_].player) ++i_; }
        const std::vector<Entry>* slots_;
        size_t i_;
    };

    Iterator begin() const { return Iterator(&slots_, 0); }
    Iterator end() const { return Iterator(&slots_, slots_.size()); }

    int Count() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool ContainsKey(const Stridewell::Controller* player) const { return Find(player) >= 0; }

    // Adds `player` with no claimer; false (and nothing changes) if it is already a key.
    bool Add(Stridewell::Controller* player);
    // False if `player` is not a key.
    bool Remove(const Stridewell::Controller* player);
    // The claimer of `player`, or null (also for a player that is not a key).
    Stridewell::Controller* ClaimerOf(const Stridewell::Controller* player) const;
    // Sets the claimer of a registered member; false (nothing written) for one that is not a key.
    bool SetClaimer(const Stridewell::Controller* player, Stridewell::Controller* claimer);
    void Clear();

private:
    int Find(const Stridewell::Controller* player) const;

    std::vector<Entry> slots_;
    std::vector<int> freeSlots_;  // most recently freed last
    int count_ = 0;
};

}  // namespace rookmarch::managers
