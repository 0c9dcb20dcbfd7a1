#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// The bones of a palette in skeleton order: parent, rest pose and the rig slot posing each (-1: it
// stays at rest). Animators with equal rigs share one interned copy, which is what lets them share
// poses.
struct PaletteRig {
    struct Bone {
        int parent = -1;
        int slot = -1;
        Vec3 restPosition{0.0f};
        Quat restRotation{1, 0, 0, 0};
        Vec3 restScale{1.0f};
        bool operator==(const Bone&) const = default;
    };
    std::vector<Bone> bones;
    int rootSlot = -1;  // the slot the pose's root offset moves, -1 for none
    std::vector<Mat4> restInObject;  // each bone's rest pose in the object's space
    std::vector<Mat4> restLocal;     // each bone's rest pose under its parent

    bool operator==(const PaletteRig&) const = default;
};

// What decides a pose, quantised: controller, rig, and per layer the state, its time and blend
// buckets, the cross-fade's source and progress, the layer's weight. Animators whose keys are
// equal this frame get the same palette.
struct PoseKey {
    static constexpr int kMaxWords = 48;
    uint32_t words[kMaxWords];
    int count = 0;

    bool Push(uint32_t w) {
        if (count == kMaxWords) return false;
        words[count++] = w;
        return true;
    }
    bool PushPointer(const void* p) {
        const auto v = reinterpret_cast<uintptr_t>(p);
        return Push(static_cast<uint32_t>(v)) && Push(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    }
    uint64_t Hash() const;
    bool operator==(const PoseKey& o) const;
};

// One frame's shared poses: key -> palette, and the local poses of bone objects worked out from
// those palettes. Owned by the animation system and begun anew every frame; slots are stamped with
// the frame they were written in, so a new frame clears nothing, and capacity is kept, so a steady
// frame allocates nothing.
class PoseShare {
public:
    static constexpr uint32_t kNone = 0xffffffffu;

    // Starts a frame with room for `expected` poses.
    void BeginFrame(size_t expected = 0);
    uint32_t Find(const PoseKey& key) const;
    void Insert(const PoseKey& key, uint32_t palette);

    // A bone object's local pose under its posed anchor (-1: the animator's object) as worked out
    // from shared palette `palette` this frame: every animator showing that palette puts the bone
    // where the first one did, without working it out again.
    struct BoneLocal {
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
    };
    const BoneLocal* FindBone(uint32_t palette, int bone, int anchor) const;
    void InsertBone(uint32_t palette, int bone, int anchor, const BoneLocal& local);

    // The interned copy of `rig`, alive as long as the process.
    static const PaletteRig* Intern(const PaletteRig& rig);

    // Poses sampled and poses reused this frame (for benchmarks and tests).
    int sampled = 0;
    int reused = 0;

private:
    struct Entry {
        uint64_t hash = 0;
        uint32_t stamp = 0;    // the frame that wrote it; an entry of another frame is empty
        uint32_t key = kNone;  // index into keys_
        uint32_t palette = kNone;
    };
    struct BoneEntry {
        uint64_t key = 0;  // palette, bone and anchor
        uint32_t stamp = 0;
        uint32_t local = 0;  // index into locals_
    };
    void Grow();
    void GrowBones();

    std::vector<Entry> table_;  // open addressing, a power of two long, at most half full
    std::vector<PoseKey> keys_;
    size_t used_ = 0;
    std::vector<BoneEntry> bones_;  // the same for bone objects' local poses
    std::vector<BoneLocal> locals_;
    uint32_t stamp_ = 1;
};

}  // namespace engine
