#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

// Bone palettes: the posed bones of every animator, one frame's worth, in one array the renderer
// uploads as it is.
//
// Contract (what a renderer may rely on):
// - A palette is `boneCount` consecutive Mat4 (column-major, glm's layout: 16 floats a bone).
//   Bone i of a palette is bone i of the animator's skeleton (SkeletonDescription order, parents
//   before children), in the animator object's space: the bone's world matrix is
//   animatorObject.localToWorldMatrix() * bones[i]. Rest-pose bones are in it too, so the palette
//   alone places every bone.
// - Palettes are rebuilt in every Animate phase. A PoseView (Animator::pose()) and the pointers
//   into the store are valid from the end of one Animate phase to the start of the next; keep the
//   palette index, never the pointer, across frames.
// - Several animators may share one palette (same pose this frame); the index says which.
// - version() changes whenever any matrix or the layout changed: upload again when it differs
//   from the version uploaded last.
// - An animator without a skeleton description (bones spelled out in a template, a free clip on
//   a lid) has no palette: its view is empty (boneCount 0) and its bones' transforms hold the pose.
struct PoseView {
    uint32_t paletteIndex = 0;
    uint16_t boneCount = 0;
    const Mat4* bones = nullptr;

    bool empty() const { return boneCount == 0; }
};

// Owned by the animation system; animators add their palettes while it animates.
class PosePaletteStore {
public:
    static constexpr uint32_t kNone = 0xffffffffu;

    // Starts a frame: every palette of the last one is dropped. Room is made for `expected`
    // palettes of the largest skeleton seen, so a frame in which more fighters pose alone than
    // before allocates nothing either; capacity is kept.
    void BeginFrame(size_t expected = 0);
    // A new palette of `boneCount` bones for this frame; its matrices are written through Write,
    // every one of them (they hold whatever an earlier frame left until then).
    uint32_t Add(uint16_t boneCount);
    Mat4* Write(uint32_t palette);

    const Mat4* bones(uint32_t palette) const { return matrices_.data() + first_[palette]; }
    uint16_t boneCount(uint32_t palette) const { return count_[palette]; }
    // Index in data() of the palette's bone 0.
    uint32_t FirstBone(uint32_t palette) const { return first_[palette]; }
    PoseView View(uint32_t palette) const;

    // The last frame's palettes stay readable until the next BeginFrame, for what asks for a bone
    // during the pass before its animator posed again (a footstep event). Null when `frame` is
    // neither this frame nor the last.
    const Mat4* BonesOfFrame(uint32_t palette, uint64_t frame) const;

    uint32_t paletteCount() const { return static_cast<uint32_t>(first_.size()); }
    const Mat4* data() const { return matrices_.data(); }
    size_t matrixCount() const { return used_; }
    // Counts frames, so an animator can tell a palette of this frame from a stale index.
    uint64_t frame() const { return frame_; }
    uint64_t version() const { return version_; }

private:
    std::vector<Mat4> matrices_, lastMatrices_;  // this frame's palettes are the first used_; the rest is room
    size_t used_ = 0;
    std::vector<uint32_t> first_, lastFirst_;
    std::vector<uint16_t> count_;
    uint64_t frame_ = 0;
    uint64_t version_ = 0;
    size_t largest_ = 0;  // bones of the largest palette added
};

}  // namespace engine
