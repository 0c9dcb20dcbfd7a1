#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace rookmarch::controller {

// Carrier of one one-shot sound: an object with an audio source that plays a clip for a fixed
// time and then goes back to the type pool.
class Sound : public engine::Behaviour {
public:
    static constexpr int kMaxPriority = 255;

    engine::Ref<engine::AudioSource> source;  // the template's own source (keep its playOnAwake off)

    // Sounds in flight, capped at 255; the next sound gets it as its audio priority.
    static int priority;

    // Plays `clip` on the source with the given spatial blend; after `time` seconds the carrier is
    // stored in the pool and deactivated, which ends the sound whatever the clip's length.
    void Play(const engine::AudioClipPtr& clip, float time, float sparialBlend);
    bool inFlight() const { return pending_; }
    // Engine time at which the sound now in flight was started.
    float startedAt() const { return startedAt_; }

    void OnDisable() override;
    void Update() override;

private:
    // A countdown, not a routine: no allocation per hit sound once the pool is warm.
    float returnAt_ = 0.0f;
    float startedAt_ = 0.0f;
    bool pending_ = false;
};

}  // namespace rookmarch::controller
