/*
 * Packs a frame's bone matrices end to end in one array, with a start offset and bone count per
 * palette. BeginFrame swaps the current arrays with the previous ones, so BonesOfFrame can still
 * answer for one frame back. Add reserves a range, and Write hands it out to be filled.
 */
#include "engine/anim/PosePalette.h"

#include <algorithm>

namespace engine {

void PosePaletteStore::BeginFrame(size_t expected) {
    matrices_.swap(lastMatrices_);
    first_.swap(lastFirst_);
    used_ = 0;
    first_.clear();
    count_.clear();
    if (expected > first_.capacity()) {
        first_.reserve(expected);
        count_.reserve(expected);
    }
    if (expected * largest_ > matrices_.size()) matrices_.resize(expected * largest_);
    ++frame_;
    ++version_;
}

// Growth can move the array, so a pointer from an earlier Write does not survive an Add.
uint32_t PosePaletteStore::Add(uint16_t boneCount) {
    const uint32_t index = static_cast<uint32_t>(first_.size());
    first_.push_back(static_cast<uint32_t>(used_));
    count_.push_back(boneCount);
    if (boneCount > largest_) largest_ = boneCount;
    // The matrices are the writer's to fill: what lies there from an earlier frame is not cleared.
    if (used_ + boneCount > matrices_.size()) matrices_.resize(std::max(used_ + boneCount, 2 * matrices_.size()));
    used_ += boneCount;
    ++version_;
    return index;
}

Mat4* PosePaletteStore::Write(uint32_t palette) {
    // Counted when the pointer is handed out, not when matrices are stored through it.
    ++version_;
    return matrices_.data() + first_[palette];
}

const Mat4* PosePaletteStore::BonesOfFrame(uint32_t palette, uint64_t frame) const {
    if (frame == frame_ && palette < first_.size()) return matrices_.data() + first_[palette];
    if (frame + 1 == frame_ && palette < lastFirst_.size()) return lastMatrices_.data() + lastFirst_[palette];
    return nullptr;
}

PoseView PosePaletteStore::View(uint32_t palette) const {
    if (palette >= first_.size()) return {};
    return PoseView{palette, count_[palette], bones(palette)};
}

}  // namespace engine
