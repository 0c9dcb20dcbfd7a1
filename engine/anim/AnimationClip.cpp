/*
 * Turns JSON clip documents into keyed rotation tracks and adds them, weighted, into a shared
 * pose. FromJson checks the document and groups its keys by bone; Sample then maps the playing
 * time into the clip, uses Segment to find the two keys around it and accumulates the blend into a
 * PoseBuffer. BlendTowards mixes one such pose into another. Sampling checks nothing again: it
 * relies on loading having ensured strictly rising key times, no empty track and a length above
 * zero.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/anim/AnimJson.h"
#include "engine/anim/PoseBuffer.h"
#include "engine/anim/SkeletonDescription.h"
#include "engine/core/AssetDatabase.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr const char* kDefaultSkeleton = "anim/skeletons/humanoid.json";

// q and -q are the same rotation, so b is flipped onto a's side to take the shorter arc. Without
// that, a blend of near-opposite values could shrink towards zero before the normalise.
Quat Nlerp(const Quat& a, Quat b, float t) {
    if (glm::dot(a, b) < 0.0f) b = -b;
    Quat q = a * (1.0f - t) + b * t;
    return glm::normalize(q);
}

// The smooth curve keeps 0 and 1 fixed and is flat at both, so motion slows into each key: u =
// 0.25 becomes 0.15625.
float Ease(float u, bool smooth) { return smooth ? u * u * (3.0f - 2.0f * u) : u; }

// Finds the segment around t: keys a and b with blend u between them.
void Segment(const std::vector<float>& times, float t, bool looping, float length, bool smooth, int& a, int& b,
             float& u) {
    const int n = static_cast<int>(times.size());
    if (n == 1) {
        a = b = 0;
        u = 0.0f;
        return;
    }
    if (t <= times[0] || t >= times[n - 1]) {
        // Ends are held when not looping, and also when the keys span the whole loop, since no gap
        // is left to blend across.
        if (!looping || (times[0] <= 0.0f && times[n - 1] >= length)) {
            a = b = t <= times[0] ? 0 : n - 1;
            u = 0.0f;
            return;
        }
        // Wrap from the last key round to the first.
        const float span = times[0] + length - times[n - 1];
        // With length 1 and keys at 0.2 and 0.8 the gap is 0.4 long: t = 0.9 is 0.1 into it (u =
        // 0.25 before easing), t = 0.1 is 0.3 into it (u = 0.75).
        const float into = t >= times[n - 1] ? t - times[n - 1] : t + length - times[n - 1];
        a = n - 1;
        b = 0;
        // The parser lets keys run 1e-4 past the length, so span can be zero or negative; u is
        // then 0.
        u = Ease(span > 0.0f ? std::min(1.0f, into / span) : 0.0f, smooth);
        return;
    }
    // Here t lies strictly between the first and last key, so hi is within 1 to n - 1. Rising key
    // times keep the divisor below above zero.
    const int hi = static_cast<int>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    a = hi - 1;
    b = hi;
    u = Ease((t - times[a]) / (times[b] - times[a]), smooth);
}

}  // namespace

float AnimationClip::WrapTime(float seconds, bool looping) const {
    if (looping) {
        // fmod keeps the sign of its input, so a negative time is shifted up: -0.25 in a 1 s clip
        // becomes 0.75. A time of exactly one length wraps to 0.
        float t = std::fmod(seconds, length);
        return t < 0.0f ? t + length : t;
    }
    return std::clamp(seconds, 0.0f, length);
}

void AnimationClip::Sample(float seconds, bool looping, float weight, const int* slots, PoseBuffer& pose) const {
    if (weight <= 0.0f) return;
    const float t = WrapTime(seconds, looping);
    int a = 0, b = 0;
    float u = 0.0f;
    for (size_t i = 0; i < tracks.size(); ++i) {
        // slots needs one entry per track, in track order.
        const int slot = slots[i];
        if (slot < 0) continue;
        const Track& tr = tracks[i];
        Segment(tr.times, t, looping, length, smooth, a, b, u);
        Quat q = a == b ? tr.rotations[a] : Nlerp(tr.rotations[a], tr.rotations[b], u);
        if (q.w < 0.0f) q = -q;  // keep every source on the rest pose's side so sums blend
        Quat& acc = pose.rotations[slot];
        // Only the difference from the identity (w = 1) is added, so several clips can be summed
        // in any order and a missing share of weight means rest. A weight of 0.5 with q.w = 0.8
        // adds -0.1. The sum is not unit length and is not normalised here.
        acc.w += weight * (q.w - 1.0f);
        acc.x += weight * q.x;
        acc.y += weight * q.y;
        acc.z += weight * q.z;
    }
    if (!rootTimes.empty()) {
        Segment(rootTimes, t, looping, length, smooth, a, b, u);
        const Vec3 off = a == b ? rootOffsets[a] : rootOffsets[a] + (rootOffsets[b] - rootOffsets[a]) * u;
        pose.rootOffset += weight * off;
    }
}

// Both poses need the same slot count, and a mask needs an entry per slot, zero meaning keep. The
// mask governs rotations only; the root offset moves by t either way.
void PoseBuffer::BlendTowards(const PoseBuffer& other, float t, const std::vector<unsigned char>* mask) {
    for (size_t i = 0; i < rotations.size(); ++i) {
        if (mask && !(*mask)[i]) continue;
        rotations[i] = Nlerp(rotations[i], other.rotations[i], t);
    }
    rootOffset += (other.rootOffset - rootOffset) * t;
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& file, AssetDatabase& db) {
    return FromJson(db.LoadJson(file), file, db);
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& file,
                                                       AssetDatabase& db) {
    anim_json::Reader r(file);
    r.Object(j, "");
    auto clip = std::make_shared<AnimationClip>();
    clip->path = file;
    clip->loop = r.BoolOr(j, "loop", false, "");
    const std::string interp = r.StringOr(j, "interpolation", "smooth", "");
    if (interp != "smooth" && interp != "linear") r.Fail("interpolation", "expected \"smooth\" or \"linear\"");
    clip->smooth = interp == "smooth";
    clip->skeleton = r.StringOr(j, "skeleton", kDefaultSkeleton, "");
    std::shared_ptr<SkeletonDescription> skeleton;
    // An empty name leaves the pointer null, which turns off the bone name check below.
    if (!clip->skeleton.empty()) {
        if (std::string problem = AssetDatabase::PathProblem(clip->skeleton); !problem.empty())
            r.Fail("skeleton", problem);
        try {
            skeleton = db.Load<SkeletonDescription>(clip->skeleton);
        } catch (const DataError&) {
            throw;
        } catch (const std::exception& e) {
            r.Fail("skeleton", e.what());
        }
    }

    const nlohmann::json& keys = r.Array(j, "keys", "");
    if (keys.empty()) r.Fail("keys", "a clip needs at least one key");
    // Below any valid time, so a first key at 0 passes the increasing test.
    float lastTime = -1.0f;
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string place = fmt::format("keys[{}]", k);
        const nlohmann::json& key = r.Object(keys[k], place);
        if (!key.contains("time")) r.Fail(place, "missing \"time\"");
        const float time = r.Float(key["time"], place + ".time");
        if (time < 0.0f) r.Fail(place + ".time", "a key time cannot be negative");
        if (time <= lastTime) r.Fail(place + ".time", "key times must increase");
        lastTime = time;
        if (key.contains("root")) {
            clip->rootTimes.push_back(time);
            clip->rootOffsets.push_back(r.Vec3Of(key["root"], place + ".root"));
        }
        if (!key.contains("bones")) continue;
        const nlohmann::json& bones = key["bones"];
        if (!bones.is_object()) r.Fail(place + ".bones", "expected an object of bone rotations");
        for (auto it = bones.begin(); it != bones.end(); ++it) {
            const std::string bonePlace = place + ".bones." + it.key();
            if (skeleton && skeleton->Find(it.key()) < 0)
                r.Fail(bonePlace, "unknown bone '" + it.key() + "' (not in the skeleton " + clip->skeleton + ")");
            // Tracks appear in the order bones are first named, and each holds only the keys
            // naming its bone, so key counts can differ between tracks.
            auto tr = std::find_if(clip->tracks.begin(), clip->tracks.end(),
                                   [&](const Track& t) { return t.bone == it.key(); });
            if (tr == clip->tracks.end()) {
                clip->tracks.push_back(Track{it.key(), {}, {}});
                tr = clip->tracks.end() - 1;
            }
            tr->times.push_back(time);
            tr->rotations.push_back(r.Rotation(it.value(), bonePlace));
        }
    }
    clip->length = r.FloatOr(j, "length", lastTime, "");
    // Written as a negation so that NaN fails too. A lone key at 0 with no explicit length also
    // ends here.
    if (!(clip->length > 0.0f)) r.Fail("length", "a clip must last longer than 0 s");
    if (lastTime > clip->length + 1e-4f) r.Fail("length", "keys run past the clip's length");

    const nlohmann::json& events = r.ArrayOr(j, "events", "");
    for (size_t e = 0; e < events.size(); ++e) {
        const std::string place = fmt::format("events[{}]", e);
        const nlohmann::json& ev = r.Object(events[e], place);
        AnimationEvent out;
        if (!ev.contains("time")) r.Fail(place, "missing \"time\"");
        out.time = r.Float(ev["time"], place + ".time");
        if (out.time < 0.0f || out.time > clip->length) r.Fail(place + ".time", "outside the clip");
        out.function = r.String(ev, "function", place);
        if (out.function.empty()) r.Fail(place + ".function", "an event needs a method name");
        int kinds = 0;
        if (ev.contains("int")) {
            if (!ev["int"].is_number_integer()) r.Fail(place + ".int", "expected an integer");
            out.argument = r.IntOr(ev, "int", 0, place);
            ++kinds;
        }
        if (ev.contains("float")) {
            out.argument = r.Float(ev["float"], place + ".float");
            ++kinds;
        }
        if (ev.contains("string")) {
            out.argument = r.String(ev, "string", place);
            ++kinds;
        }
        if (kinds > 1) r.Fail(place, "an event takes one argument at most");
        clip->events.push_back(std::move(out));
    }
    // ForEachEvent stops at the first event past its range, so order matters; the stable sort
    // keeps file order for equal times.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Filled after the sort, so index i means the same event in both lists. In a 0.8 s clip, an
    // event at 0.1 s gets phase 0.125.
    const float inv = 1.0f / clip->length;
    for (const AnimationEvent& ev : clip->events) clip->eventPhases.push_back(ev.time * inv);
    return clip;
}

ENGINE_REGISTER_ASSET_LOADER(AnimationClip, AnimationClip::Parse);

}  // namespace engine
