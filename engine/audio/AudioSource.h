#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioSystem;

// A sound emitter on an object. Fields are plain data (set them any time; they reach the device each
// frame and on Play). The sound comes from the object's world position, blended towards 2D by spatialBlend.
class AudioSource : public Behaviour {
public:
    AudioClipPtr clip;          // a sound description asset, "sounds/hit_1.json"; changing it stops the source
    float volume = 1.0f;        // [0, 1]
    bool loop = false;
    float spatialBlend = 0.0f;  // 0 = 2D (no position, no distance), 1 = fully 3D
    int priority = 128;         // 0 most important .. 256 least; the least important lose their voice first
    bool playOnAwake = true;    // play whenever the object becomes active

    ~AudioSource() override;

    void Play();
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    bool Ensure();  // makes the device source on first use
    void Sync();    // fields and position to the device

    AudioSystem* system_ = nullptr;
    AudioSourceId id_;
    AudioClipPtr sentClip_;
};

}  // namespace engine
