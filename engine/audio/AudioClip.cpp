/*
 * Builds clips and converts their samples between float and 16-bit PCM. A sample rate of zero or
 * less becomes kSampleRate, so Length never divides by zero.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {}

AudioClip AudioClip::FromPcm16(std::string name, const std::vector<int16_t>& pcm, int sampleRate) {
    std::vector<float> samples(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) samples[i] = float(pcm[i]) / 32768.0f;
    return AudioClip(std::move(name), std::move(samples), sampleRate);
}

std::vector<int16_t> AudioClip::ToPcm16() const {
    std::vector<int16_t> pcm(samples_.size());
    for (size_t i = 0; i < samples_.size(); ++i) {
        // Without the clamp a scaled sample could exceed 16 bits. 1.5 is held to 1.0 and becomes
        // 32767; -1.0 becomes -32767.
        const float s = std::clamp(samples_[i], -1.0f, 1.0f);
        pcm[i] = int16_t(std::lround(s * 32767.0f));
    }
    return pcm;
}

}  // namespace engine
