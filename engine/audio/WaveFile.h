#pragma once

#include <span>
#include <string>
#include <vector>

namespace engine {

// 16-bit PCM RIFF wave. Samples are interleaved floats in [-1, 1]. False when the file cannot be written.
bool WriteWaveFile(const std::string& path, std::span<const float> samples, int channels, int sampleRate);

struct WaveData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;  // interleaved
};
// Reads back a 16-bit PCM wave as written above; false for anything else.
bool ReadWaveFile(const std::string& path, WaveData& out);

}  // namespace engine
