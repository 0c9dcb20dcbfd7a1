#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Handle to a source inside an AudioDevice. Reads as invalid once the source is destroyed.
struct AudioSourceId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = no source
    bool valid() const { return generation != 0; }
    bool operator==(const AudioSourceId&) const = default;
};

// Sources, the listener and voice allocation over one backend. Play state runs on the engine's frame time,
// so a sound lasts as long in a headless run as on a phone. Main thread only.
class AudioDevice {
public:
    static constexpr int kMaxPriority = 256;

    // OpenAL on the default output, or the null backend when headless or when there is no device
    // (one line in the log says which).
    static std::unique_ptr<AudioDevice> Create(bool headless, const AudioSettings& settings = {});
    explicit AudioDevice(std::unique_ptr<AudioBackend> backend, const AudioSettings& settings = {});
    ~AudioDevice();

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    AudioSourceId CreateSource();
    void DestroySource(AudioSourceId id);
    bool Exists(AudioSourceId id) const;

    // Changing the clip stops the source.
    void SetClip(AudioSourceId id, AudioClipPtr clip);
    void SetVolume(AudioSourceId id, float volume);           // clamped to [0, 1]
    void SetLoop(AudioSourceId id, bool loop);
    void SetSpatialBlend(AudioSourceId id, float blend);      // 0 = 2D, 1 = 3D, clamped
    void SetPriority(AudioSourceId id, int priority);         // 0 most important .. 256 least, clamped
    void SetPosition(AudioSourceId id, const Vec3& position);

    // Starts from the beginning (again, if it was playing). A source without a clip stays silent.
    void Play(AudioSourceId id);
    void Stop(AudioSourceId id);
    bool IsPlaying(AudioSourceId id) const;
    // Seconds into the clip.
    float PlaybackTime(AudioSourceId id) const;
    // True while the source is actually heard (has a voice), false for a stolen or waiting one.
    bool HasVoice(AudioSourceId id) const;

    // The main camera, once per frame.
    void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up);
    void SetMasterVolume(float volume);
    // The application went to the background (true) or came back: every sound holds where it is,
    // and nothing new starts, until it is let go on.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused_; }

    // Once per frame: advances play state by dt, hands out voices by priority, moves the backend on.
    // A lost output device switches to the null backend with a one-line notice.
    void Update(float dt);

    AudioBackend& backend() { return *backend_; }
    bool IsSilent() const;
    const AudioSettings& settings() const { return settings_; }
    int VoiceCount() const { return int(voiceOwner_.size()); }

private:
    struct Source {
        AudioClipPtr clip;
        Vec3 position{0, 0, 0};
        float volume = 1.0f;
        float spatialBlend = 0.0f;
        int priority = 128;
        bool loop = false;
        bool playing = false;
        bool fresh = false;       // started since the last Update: its time starts next frame
        double time = 0;
        uint64_t serial = 0;      // start order, newer is larger
        int voice = -1;
        uint32_t generation = 0;  // even = free slot
    };

    Source* Find(AudioSourceId id);
    const Source* Find(AudioSourceId id) const;
    VoiceParams ParamsFor(const Source& s) const;
    void ReleaseVoice(Source& s);
    void AssignVoices();
    void FallBackToSilence();

    std::unique_ptr<AudioBackend> backend_;
    AudioSettings settings_;
    std::vector<Source> sources_;
    std::vector<uint32_t> freeSlots_;
    std::vector<int> voiceOwner_;      // voice -> source index, -1 free
    std::vector<uint32_t> ranking_;    // scratch, reserved so Update does not allocate
    uint64_t nextSerial_ = 1;
    bool paused_ = false;
    Vec3 listenerPosition_{0, 0, 0};
    Vec3 listenerRight_{1, 0, 0}, listenerUp_{0, 1, 0}, listenerForward_{0, 0, 1};
};

}  // namespace engine
