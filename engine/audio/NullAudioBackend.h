#pragma once

#include "engine/audio/AudioBackend.h"

#include <span>
#include <vector>

namespace engine {

// Silent output for headless runs and lost devices. It still mixes on request: with capture on, every
// Advance renders the frame's worth of stereo samples so a test can listen to what a player would hear.
class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(int voiceCount = 32);

    const char* Name() const override { return "null"; }
    int VoiceCount() const override { return int(voices_.size()); }
    void StartVoice(int voice, const AudioClipPtr& clip, double offsetSeconds, const VoiceParams& params) override;
    void UpdateVoice(int voice, const VoiceParams& params) override;
    void StopVoice(int voice) override;
    bool Advance(float dt) override;

    // Adds `frames` interleaved stereo frames of every voice into `out` (size 2 * frames) and moves the voices on.
    void Mix(std::span<float> out);

    void SetCapture(bool on);
    // Interleaved stereo at 44.1 kHz, everything mixed since capture was switched on.
    const std::vector<float>& Captured() const { return captured_; }
    bool IsVoiceActive(int voice) const;

private:
    struct Voice {
        AudioClipPtr clip;
        double cursor = 0;  // in samples
        VoiceParams params;
    };
    static void Gains(const VoiceParams& params, float& left, float& right);

    std::vector<Voice> voices_;
    bool capture_ = false;
    std::vector<float> captured_;
    double frameRemainder_ = 0;
};

}  // namespace engine
