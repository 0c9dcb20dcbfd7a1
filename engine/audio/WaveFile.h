#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace engine {

// 16-bit PCM RIFF wave. Samples are interleaved floats in [-1, 1]. False when the file cannot be written.
bool WriteWaveFile(const std::string& path, std::span<const float> samples, int channels, int sampleRate);

// The same format written as it comes, for a recording of unknown length: the sizes in the header
// are filled in by Close (until then the file reads as empty to most players).
class WaveWriter {
public:
    WaveWriter() = default;
    ~WaveWriter();  // closes, as Close does, if still open
    WaveWriter(const WaveWriter&) = delete;
    WaveWriter& operator=(const WaveWriter&) = delete;

    // Creates or truncates `path`. False, with `error` naming the path and the reason, when it cannot.
    bool Open(const std::string& path, int channels, int sampleRate, std::string& error);
    // Appends interleaved samples. After a failed write (a full disk, the format's 4 GB limit) the
    // rest is dropped and Close reports it.
    void Append(std::span<const float> samples);
    // Finishes the header and closes. False, with `error` set, when any write failed.
    bool Close(std::string& error);

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Frames (one sample per channel) written so far.
    uint64_t frames() const { return dataBytes_ / (2u * uint64_t(channels_ > 0 ? channels_ : 1)); }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int channels_ = 0;
    int sampleRate_ = 0;
    uint64_t dataBytes_ = 0;
    std::string failure_;            // the first write that failed
    std::vector<unsigned char> pcm_; // scratch, keeps its capacity between appends
};

struct WaveData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;  // interleaved
};
// Reads back a 16-bit PCM wave as written above; false for anything else.
bool ReadWaveFile(const std::string& path, WaveData& out);

}  // namespace engine
