#pragma once

#include "engine/audio/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class OpenALAudioBackend;
class WaveWriter;

// What the game plays, written to a wave file instead of a sound card: voices go to an OpenAL
// loopback device, and every Advance mixes exactly the frame's time of stereo samples (carrying
// the fraction of a sample over) and appends them to the writer. Works without any output device,
// so a headless session (the bot, a replay) can be listened to afterwards.
class RecordingAudioBackend final : public AudioBackend {
public:
    // Null, with `whyNot` filled, when OpenAL has no loopback device (the web's has none).
    static std::unique_ptr<RecordingAudioBackend> Open(int voiceCount, std::string* whyNot = nullptr);
    // From the next Advance on the mix goes into `out`, open as stereo at AudioClip::kSampleRate.
    // Its owner closes it when done; frames mixed after that (or before a writer is given) are dropped.
    void RecordInto(std::shared_ptr<WaveWriter> out);
    ~RecordingAudioBackend() override;

    const char* Name() const override { return "recording"; }
    int VoiceCount() const override;
    void StartVoice(int voice, const AudioClipPtr& clip, double offsetSeconds, const VoiceParams& params) override;
    void UpdateVoice(int voice, const VoiceParams& params) override;
    void StopVoice(int voice) override;
    void SetPaused(bool paused) override;
    // Never reports the device lost: a loopback device has nothing to unplug.
    bool Advance(float dt) override;

private:
    explicit RecordingAudioBackend(std::unique_ptr<OpenALAudioBackend> mixer);

    std::unique_ptr<OpenALAudioBackend> mixer_;
    std::shared_ptr<WaveWriter> out_;
    std::vector<float> frame_;  // scratch, keeps its capacity
    double elapsed_ = 0;        // seconds advanced so far
    uint64_t mixed_ = 0;        // samples mixed so far
};

}  // namespace engine
