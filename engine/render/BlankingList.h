#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Pointers in the order they were added, where a removal costs O(1): it blanks the entry's slot
// (a crowd's deaths each cost one store, not a shift of ~20,000 entries). The blanks are squeezed
// out, keeping the order, the next time the list is read, or on an add once they are most of it
// (when nobody reads the list for a while: tools, benchmarks). Each item keeps its own slot index
// in the member `slot` names, -1 while it is out of the list.
template <class T>
class BlankingList {
public:
    explicit BlankingList(int T::*slot) : slot_(slot) {}

    void Add(T* item) {
        if (item->*slot_ >= 0) {
            return;
        }
        if (!held_ && blanks_ > 32 && blanks_ * 2 > list_.size()) {
            CloseGaps();
        }
        item->*slot_ = static_cast<int>(list_.size());
        list_.push_back(item);
    }

    void Remove(T* item) {
        const int slot = item->*slot_;
        if (slot >= 0 && slot < static_cast<int>(list_.size()) && list_[slot] == item) {
            list_[slot] = nullptr;
            ++blanks_;
        }
        item->*slot_ = -1;
    }

    // The entries with no blanks. An item removed while the list is walked leaves a null: walk
    // by index and skip them.
    const std::vector<T*>& Read() {
        if (blanks_ > 0) {
            CloseGaps();
        }
        return list_;
    }

    // While held (being walked), entries keep their places: the gaps are closed only by the next read.
    void Hold(bool held) { held_ = held; }

private:
    void CloseGaps() {
        size_t out = 0;
        for (T* item : list_) {
            if (item == nullptr) {
                continue;
            }
            item->*slot_ = static_cast<int>(out);
            list_[out++] = item;
        }
        list_.resize(out);
        blanks_ = 0;
    }

    int T::*slot_;
    std::vector<T*> list_;
    size_t blanks_ = 0;
    bool held_ = false;
};

} // namespace engine
