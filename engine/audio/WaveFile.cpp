/*
 * Writes and reads 16-bit PCM wave files. The writer puts down a header with a zero data size,
 * appends converted samples behind it, and on closing goes back to fill in the real size. Append
 * returns nothing: the first failure is remembered, stops further writing and is reported by
 * Close. The reader walks the file's chunks until it has a format and the data.
 */
#include "engine/audio/WaveFile.h"

#include "engine/core/ReadFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// The RIFF sizes are 32 bits: what a wave file can hold after its 44-byte header.
constexpr uint64_t kMaxDataBytes = 0xffffffffull - 36;

// Bytes are placed one by one because the format is little-endian whatever the host is.
void Put16(unsigned char* p, uint16_t v) {
    p[0] = uint8_t(v & 0xff);
    p[1] = uint8_t(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t((v >> (8 * i)) & 0xff);
}
uint32_t Get32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// The RIFF size counts everything after its own field: 36 header bytes plus the data. One second
// of 44.1 kHz stereo has 4-byte frames and 176400 data bytes, giving a RIFF size of 176436.
void Header(unsigned char (&h)[44], int channels, int sampleRate, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, uint16_t(channels));
    Put32(h + 24, uint32_t(sampleRate));
    Put32(h + 28, uint32_t(sampleRate * channels * 2));
    Put16(h + 32, uint16_t(channels * 2));
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

}  // namespace

// An error found here is lost; call Close first to learn the result.
WaveWriter::~WaveWriter() {
    std::string ignored;
    if (file_) Close(ignored);
}

bool WaveWriter::Open(const std::string& path, int channels, int sampleRate, std::string& error) {
    if (file_) Close(error);
    error.clear();
    failure_.clear();
    dataBytes_ = 0;
    path_ = path;
    if (channels <= 0 || sampleRate <= 0) {
        error = "'" + path + "': no channels or no sample rate to write";
        return false;
    }
    if (path.empty()) {
        error = "no file named";
        return false;
    }
    channels_ = channels;
    sampleRate_ = sampleRate;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    unsigned char h[44];
    Header(h, channels, sampleRate, 0);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

void WaveWriter::Append(std::span<const float> samples) {
    if (!file_ || !failure_.empty() || samples.empty()) return;
    const uint64_t bytes = uint64_t(samples.size()) * 2;
    // A block that doesn't fit is dropped whole. The limit keeps both header sizes within 32 bits,
    // which the cast in Close relies on.
    if (dataBytes_ + bytes > kMaxDataBytes) {
        failure_ = "the recording reached the wave format's 4 GB limit; the rest was dropped";
        return;
    }
    pcm_.resize(size_t(bytes));
    for (size_t i = 0; i < samples.size(); ++i) {
        // Clamping comes first because a larger value would wrap in int16_t. 0.5 is stored as
        // 16384, -1 as -32767, and NaN or infinity as silence.
        const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        Put16(&pcm_[2 * i], uint16_t(int16_t(std::lround(s * 32767.0f))));
    }
    if (std::fwrite(pcm_.data(), 1, pcm_.size(), file_) != pcm_.size()) {
        failure_ = std::string("a write failed: ") + std::strerror(errno);
        return;
    }
    // Counted after a complete write, so the final header doesn't claim a block that was cut
    // short.
    dataBytes_ += bytes;
}

bool WaveWriter::Close(std::string& error) {
    if (!file_) {  // closed already, or never opened
        error = failure_.empty() ? std::string() : "'" + path_ + "': " + failure_;
        return failure_.empty();
    }
    unsigned char h[44];
    Header(h, channels_, sampleRate_, uint32_t(dataBytes_));
    // Done even after a failed Append, so the blocks written before it stay readable.
    const bool headed = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    if (!headed && failure_.empty()) failure_ = std::string("its header could not be written: ") + std::strerror(errno);
    // Buffered data may reach the disk only now, so a full disk can first show here. The stream is
    // gone even if fclose fails, hence the reset in either case.
    if (std::fclose(file_) != 0 && failure_.empty()) failure_ = std::string("closing it failed: ") + std::strerror(errno);
    file_ = nullptr;
    if (failure_.empty()) {
        error.clear();
        return true;
    }
    error = "'" + path_ + "': " + failure_;
    return false;
}

bool WriteWaveFile(const std::string& path, std::span<const float> samples, int channels, int sampleRate) {
    WaveWriter out;
    std::string error;
    if (!out.Open(path, channels, sampleRate, error)) return false;
    out.Append(samples);
    return out.Close(error);
}

bool ReadWaveFile(const std::string& path, WaveData& out) {
    std::string text, error;
    if (!ReadWholeFile(path, text, error)) return false;
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = Get32(&bytes[at + 4]);
        const size_t body = at + 8;
        if (body + size > bytes.size()) return false;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            // Other encodings and sample sizes are refused, not converted.
            if (Get16(&bytes[body]) != 1 || Get16(&bytes[body + 14]) != 16) return false;
            out.channels = Get16(&bytes[body + 2]);
            out.sampleRate = int(Get32(&bytes[body + 4]));
            haveFormat = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && haveFormat) {
            // Samples stay interleaved, and an odd last byte is ignored. Dividing by 32768 maps
            // -32768 to exactly -1, while a 1.0 from WaveWriter, stored as 32767, returns as about
            // 0.99997.
            out.samples.resize(size / 2);
            for (size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = float(int16_t(Get16(&bytes[body + 2 * i]))) / 32768.0f;
            return true;
        }
        // Chunks start at even offsets: a 5-byte body is followed by one padding byte that its
        // size doesn't count.
        at = body + size + (size & 1u);
    }
    return false;
}

}  // namespace engine
