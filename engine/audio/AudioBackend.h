#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace engine {

// What one voice sounds like this frame. The device has already applied volume, distance and spatial blend.
struct VoiceParams {
    float gain = 1.0f;
    // Direction and distance from the listener in listener space (x right, y up, z forward), scaled by the
    // spatial blend, so a 2D voice sits at zero and plays centred.
    Vec3 position{0, 0, 0};
    bool loop = false;
};

// The output side of audio: a fixed set of hardware voices. Play state, priorities and voice stealing live in
// AudioDevice above it, so every backend behaves the same for game logic.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* Name() const = 0;
    virtual int VoiceCount() const = 0;
    // Starts `clip` on `voice` at `offsetSeconds` into the clip, replacing whatever the voice played.
    virtual void StartVoice(int voice, const AudioClipPtr& clip, double offsetSeconds, const VoiceParams& params) = 0;
    virtual void UpdateVoice(int voice, const VoiceParams& params) = 0;
    virtual void StopVoice(int voice) = 0;
    // Holds every voice where it is (true) or lets them go on (false); voices started while held wait.
    virtual void SetPaused(bool /*paused*/) {}
    // Once per frame with the engine's frame time. False: the device is gone and the caller should fall back.
    virtual bool Advance(float dt) = 0;
};

}  // namespace engine
