#pragma once

#include "engine/anim/AnimatorHash.h"

#include <string_view>

namespace engine {

// What a layer of an animator is playing. The state a transition goes to is current from the
// moment the transition starts (its normalised time is 0 then); the state it leaves fades out.
struct AnimatorStateInfo {
    int fullPathHash = 0;    // "Layer.State"
    int shortNameHash = 0;   // "State"
    int tagHash = 0;
    float normalizedTime = 0.0f;  // 0 at entry, 1 at the end of the first play, growing on
    float length = 0.0f;          // seconds of one play at the state's speed
    float speed = 1.0f;
    bool loop = false;

    bool IsName(std::string_view name) const {
        const int h = AnimatorHash(name);
        return h == shortNameHash || h == fullPathHash;
    }
    bool IsTag(std::string_view tag) const { return AnimatorHash(tag) == tagHash; }
};

}  // namespace engine
