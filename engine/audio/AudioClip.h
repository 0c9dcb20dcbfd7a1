#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A mono clip of float samples in [-1, 1]. Clips are immutable once made and shared between sources.
class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, std::vector<float> samples, int sampleRate = kSampleRate);
    // From 16-bit PCM.
    static AudioClip FromPcm16(std::string name, const std::vector<int16_t>& pcm, int sampleRate = kSampleRate);

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    const std::vector<float>& Samples() const { return samples_; }
    size_t SampleCount() const { return samples_.size(); }
    // Length in seconds.
    float Length() const { return float(double(samples_.size()) / double(sampleRate_)); }
    // 16-bit copy for backends that want PCM.
    std::vector<int16_t> ToPcm16() const;

private:
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
