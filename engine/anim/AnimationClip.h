#pragma once

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetDatabase;
struct PoseBuffer;

// An event placed in a clip: at `time` seconds the named method of the animated object's
// behaviours is called, with no argument, an int, a float or a string.
struct AnimationEvent {
    float time = 0.0f;
    std::string function;
    MethodArg argument;
};

// Keyframes per bone, as JSON:
//
//   {"length": 0.8, "loop": true, "interpolation": "smooth", "skeleton": "anim/skeletons/humanoid.json",
//    "keys": [{"time": 0,   "root": [0, 0.02, 0], "bones": {"LeftUpperLeg": [-30, 0, 0], "RightUpperLeg": [30, 0, 0]}},
//             {"time": 0.4, "bones": {"LeftUpperLeg": [30, 0, 0], "RightUpperLeg": [-30, 0, 0]}}],
//    "events": [{"time": 0.1, "function": "LeftFootStepEvent"}, {"time": 0.5, "function": "OnRotateEvent", "int": 3}]}
//
// Bone rotations are Euler degrees (or quaternions [x, y, z, w]) relative to the bone's rest
// pose, so [0, 0, 0] is the rest pose and an unkeyed bone stays at rest. "root" offsets the
// skeleton's first bone (the hips) from its rest position. A bone keyed in some keys only is
// interpolated between the keys that name it. Every bone must exist in the clip's skeleton; a clip
// with "skeleton": "" animates children of its object found by name (a needle, a lid).
// "length" defaults to the time of the last key; "loop" is the default of the states playing it.
class AnimationClip {
public:
    struct Track {
        std::string bone;
        std::vector<float> times;
        std::vector<Quat> rotations;
    };

    std::string path;                 // asset path, for messages
    float length = 0.0f;              // seconds, > 0
    bool loop = false;
    bool smooth = true;               // eased between keys; false: linear
    std::string skeleton;             // the description its bone names were checked against; "" for free clips
    std::vector<Track> tracks;
    std::vector<float> rootTimes;
    std::vector<Vec3> rootOffsets;
    std::vector<AnimationEvent> events;  // sorted by time
    std::vector<float> eventPhases;      // events[i].time * (1 / length), the parser's; ForEachEvent reads these

    // Adds this clip at `seconds` into the pose with weight `weight`. `slots[i]` is the pose slot of
    // tracks[i] (-1 to skip). Pose rotations accumulate relative to rest; see PoseBuffer.
    void Sample(float seconds, bool looping, float weight, const int* slots, PoseBuffer& pose) const;

    // Time inside the clip for a playing time in seconds: wrapped when looping, held at the ends otherwise.
    float WrapTime(float seconds, bool looping) const;

    // Calls fn(eventIndex) for every event passed while normalised time went from n0 to n1: each
    // event once per pass of the clip (only the first pass when not looping). `fromEntry` includes n0.
    template <typename Fn>
    void ForEachEvent(float n0, float n1, bool looping, bool fromEntry, Fn&& fn) const;

    static std::shared_ptr<AnimationClip> Parse(const std::string& file, AssetDatabase& db);
    // The same from a document already parsed; `file` names it in errors, skeletons load from `db`.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& file, AssetDatabase& db);
};

template <typename Fn>
void AnimationClip::ForEachEvent(float n0, float n1, bool looping, bool fromEntry, Fn&& fn) const {
    if (eventPhases.empty() || n1 < n0) return;
    int firstPass = n0 <= 0.0f ? 0 : static_cast<int>(n0);
    int lastPass = looping ? static_cast<int>(n1) : 0;
    // A frame can step over many passes of a very short loop; a few are plenty.
    constexpr int kMaxPasses = 64;
    if (lastPass - firstPass >= kMaxPasses) firstPass = lastPass - kMaxPasses + 1;
    for (int pass = firstPass; pass <= lastPass; ++pass) {
        for (size_t i = 0; i < eventPhases.size(); ++i) {
            const float at = static_cast<float>(pass) + eventPhases[i];
            if (at > n1) break;  // sorted by time: the rest of this pass lies later still
            const bool after = fromEntry ? at >= n0 : at > n0;
            if (after) fn(static_cast<int>(i));
        }
    }
}

}  // namespace engine
