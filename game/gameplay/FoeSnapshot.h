#pragma once

#include "engine/core/Math.h"

#include <cstddef>
#include <vector>

namespace Stridewell {
class Controller;
}

namespace rookmarch::managers {

// The opponents a crowd member may pick a fight with (those in Attack_2), with their positions, in
// list order. Read once per frame instead of once per member asking: a battle of 300 a side asked
// 90,000 times through a handle and a transform each frame. Kept until the frame, the list or its
// length changes (adding or removing an opponent marks it stale), so positions are those of the
// frame's fixed steps, which is when opponents move. Its storage is kept, so a steady battle
// allocates nothing.
class FoeSnapshot {
public:
    // Reads `foes` again unless it was read on `frame` with the same list and nothing marked it stale.
    void Refresh(const std::vector<Stridewell::Controller*>& foes, int frame);
    void MarkStale() { fresh_ = false; }

    // The nearest by full 3D squared distance, ties keeping the earlier one; null with none.
    Stridewell::Controller* Closest(const engine::Vec3& pos) const;

private:
    std::vector<engine::Vec3> positions_;
    std::vector<Stridewell::Controller*> fighters_;
    const void* list_ = nullptr;
    std::size_t listSize_ = 0;
    int frame_ = 0;
    bool fresh_ = false;
};

}  // namespace rookmarch::managers
