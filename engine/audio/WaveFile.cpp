/*
 * Writes and reads 16-bit PCM wave files, converting between floats and little-endian integers.
 * The writer emits a fixed 44-byte header followed by the samples; the reader walks the chunks
 * instead, so extra chunks before the data are skipped. The byte helpers shift explicitly, which
 * makes the result independent of the machine's byte order.
 */
#include "engine/audio/WaveFile.h"

#include "engine/core/ReadFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

void Put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    out.write(b, 2);
}
void Put32(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    out.write(b, 4);
}
uint32_t Get32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

bool WriteWaveFile(const std::string& path, std::span<const float> samples, int channels, int sampleRate) {
    if (channels <= 0 || sampleRate <= 0) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, uint16_t(channels));
    Put32(out, uint32_t(sampleRate));
    Put32(out, uint32_t(sampleRate * channels * 2));
    Put16(out, uint16_t(channels * 2));
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    // Clamping first keeps the value within int16_t. Full scale 1.0 is stored as 32767 and read
    // back as 32767/32768, just under 1.
    for (float s : samples) Put16(out, uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    return bool(out);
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
        // This check must precede the reads below, which trust the chunk to lie wholly inside the
        // buffer.
        if (body + size > bytes.size()) return false;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            if (Get16(&bytes[body]) != 1 || Get16(&bytes[body + 14]) != 16) return false;
            out.channels = Get16(&bytes[body + 2]);
            out.sampleRate = int(Get32(&bytes[body + 4]));
            haveFormat = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && haveFormat) {
            out.samples.resize(size / 2);
            for (size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = float(int16_t(Get16(&bytes[body + 2 * i]))) / 32768.0f;
            return true;
        }
        // Chunks are padded to an even length that the size field leaves out: a body at 20 with
        // size 5 puts the next header at 26.
        at = body + size + (size & 1u);
    }
    return false;
}

}  // namespace engine
