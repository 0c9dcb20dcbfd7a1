/*
 * Plays one clip of a named list on its object. Play chooses the entry, and each Advance moves the
 * time on, fires the events passed, then samples the clip and writes the bones. OnEnable joins the
 * AnimationSystem, whose pass calls Advance, and OnDisable leaves it. The rig and event tables are
 * built once, so the filled entries of clips must keep their order after that.
 */
#include "engine/anim/Animation.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <algorithm>

namespace engine {

ENGINE_REGISTER_STRUCT(AnimationClipSlot, "engine.AnimationClipSlot") {
    t.Field("name", &AnimationClipSlot::name);
    t.Field("clip", &AnimationClipSlot::clip);
    t.Field("speed", &AnimationClipSlot::speed);
}

ENGINE_REGISTER_COMPONENT(Animation, "engine.Animation", Behaviour) {
    t.Field("clips", &Animation::clips);
    t.Field("clip", &Animation::clip);
    t.Field("playAutomatically", &Animation::playAutomatically);
}

// Entries with no clip are passed over, so an index from here can be dereferenced in Advance
// without a null check.
int Animation::Find(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name && clips[i].clip) return static_cast<int>(i);
    return -1;
}

void Animation::Bind() {
    if (bound_) return;
    bound_ = true;
    std::vector<const AnimationClip*> all;
    for (const auto& c : clips)
        if (c.clip) all.push_back(c.clip.get());
    rig_.Bind(gameObject(), all);
    events_.Bind(gameObject(), all);
    pose_.Resize(static_cast<size_t>(rig_.slotCount()));
}

bool Animation::Play(std::string_view name) {
    const int i = Find(name);
    if (i < 0) {
        Log::Warn("'{}': the clip player has no clip '{}'", gameObject()->name(), name);
        return false;
    }
    Bind();
    playing_ = i;
    time_ = 0.0f;
    entered_ = true;
    return true;
}

void Animation::Stop() { playing_ = -1; }

bool Animation::IsPlaying(std::string_view name) const {
    return playing_ >= 0 && clips[playing_].name == name;
}

void Animation::SetSpeed(std::string_view name, float s) {
    for (auto& c : clips)
        if (c.name == name) c.speed = s < 0.0f ? 0.0f : s;
}

float Animation::GetSpeed(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name == name) return c.speed;
    return 0.0f;
}

void Animation::OnEnable() {
    AnimationSystem::Require().Add(this);
    // autoPlayed_ limits this to one automatic start; a later enable carries on from whatever
    // playing_ and time_ hold.
    if (playAutomatically && !autoPlayed_ && !clip.empty()) {
        autoPlayed_ = true;
        Play(clip);
    }
}

void Animation::OnDisable() { AnimationSystem::Require().Remove(this); }

void Animation::Advance(float dt) {
    if (playing_ < 0) return;
    Bind();
    // Rig and event tables skip empty entries, so count the clips before this one.
    int index = 0;
    // With entries walk, empty, run, playing_ is 2 for run but its table index is 1.
    for (int i = 0; i < playing_; ++i)
        if (clips[i].clip) ++index;
    const AnimationClip& c = *clips[playing_].clip;
    const float t0 = time_;
    const float t1 = t0 + dt * clips[playing_].speed;
    const bool fromEntry = entered_;
    entered_ = false;
    time_ = t1;
    const int playing = playing_;
    // time_ is not wrapped, so a 0.8 s looping clip going from 0.76 to 0.84 s passes 0.95 to 1.05,
    // and an event at 0 s fires as 1.0.
    c.ForEachEvent(t0 / c.length, t1 / c.length, c.loop, fromEntry, [&](int e) { events_.Fire(index, e); });
    if (playing_ != playing) return;  // an event started another clip
    pose_.Zero();
    // Sample adds only differences from the identity rotation, so the rest has to be laid down as
    // well before normalising.
    pose_.AddRest(1.0f);
    c.Sample(t1, c.loop, 1.0f, rig_.SlotsOf(index), pose_);
    pose_.Normalize();
    rig_.Apply(pose_);
    if (!c.loop && t1 >= c.length) playing_ = -1;  // held on the last frame
}

}  // namespace engine
