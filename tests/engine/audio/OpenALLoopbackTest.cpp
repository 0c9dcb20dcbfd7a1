#include "engine/audio/AudioDevice.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/audio/SfxSynth.h"
#include "engine/audio/WaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace engine {
namespace {

// Renders a synthesised blip through the real OpenAL mixer, frame by frame, into a wave file.
TEST(OpenALLoopback, RendersASynthesisedClipToAWaveFile) {
    std::string whyNot;
    auto backend = OpenALAudioBackend::OpenLoopback(8, &whyNot);
    if (!backend) GTEST_SKIP() << whyNot;
    OpenALAudioBackend* al = backend.get();
    AudioDevice device(std::move(backend));

    SoundDescription d;
    SfxParams p;
    p.wave = SfxWave::Square;
    p.frequency = 660;
    p.slide = -1;
    p.sustain = 0.1f;
    p.decay = 0.1f;
    d.layers.push_back(p);
    auto clip = std::make_shared<const AudioClip>(SynthesizeSound(d, "blip"));

    const AudioSourceId s = device.CreateSource();
    device.SetClip(s, clip);
    device.Play(s);

    constexpr float kDt = 0.02f;
    const size_t framesPerStep = size_t(std::lround(kDt * AudioClip::kSampleRate));
    std::vector<float> rendered;
    for (int step = 0; step < 20; ++step) {  // 0.4 s
        device.Update(kDt);
        const size_t at = rendered.size();
        rendered.resize(at + framesPerStep * 2);
        ASSERT_TRUE(al->Render(std::span<float>(rendered.data() + at, framesPerStep * 2)));
    }
    EXPECT_FALSE(device.IsPlaying(s));

    const auto path = std::filesystem::temp_directory_path() / "rookmarch_openal_blip.wav";
    ASSERT_TRUE(WriteWaveFile(path.string(), rendered, 2, AudioClip::kSampleRate));
    WaveData wave;
    ASSERT_TRUE(ReadWaveFile(path.string(), wave));
    std::filesystem::remove(path);
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.sampleRate, AudioClip::kSampleRate);
    ASSERT_EQ(wave.samples.size(), rendered.size());

    // Loud while the clip lasts (0.2 s), silent after it.
    const size_t clipEnd = 2 * clip->SampleCount();
    float during = 0, after = 0;
    for (size_t i = 0; i < wave.samples.size(); ++i) {
        float& peak = i < clipEnd ? during : after;
        peak = std::max(peak, std::abs(wave.samples[i]));
    }
    EXPECT_GT(during, 0.1f);
    EXPECT_LT(after, 1e-3f);
    // The last audible sample sits near the clip's end, not earlier: the whole clip was played.
    size_t last = 0;
    for (size_t i = 0; i < wave.samples.size(); ++i)
        if (std::abs(wave.samples[i]) > 1e-3f) last = i;
    EXPECT_NEAR(double(last / 2), double(clip->SampleCount()), 0.01 * AudioClip::kSampleRate);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A voice that comes back after being stolen resumes mid-clip, so what is heard ends on time.
TEST(OpenALLoopback, VoiceStartedAtAnOffsetPlaysOnlyTheRest) {
    std::string whyNot;
    auto backend = OpenALAudioBackend::OpenLoopback(4, &whyNot);
    if (!backend) GTEST_SKIP() << whyNot;
    std::vector<float> tone(size_t(0.3 * AudioClip::kSampleRate));
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * float(std::sin(double(i) * 0.05));
    auto clip = std::make_shared<const AudioClip>("tone", tone);

    for (int round = 0; round < 2; ++round) {  // the second start reuses a voice that already played
        backend->StartVoice(0, clip, 0.2, VoiceParams{});
        std::vector<float> out(2 * size_t(0.3 * AudioClip::kSampleRate));
        ASSERT_TRUE(backend->Render(out));
        size_t last = 0;
        for (size_t i = 0; i < out.size(); ++i)
            if (std::abs(out[i]) > 1e-3f) last = i / 2;
        EXPECT_NEAR(double(last), 0.1 * AudioClip::kSampleRate, 0.005 * AudioClip::kSampleRate);
    }
}

}  // namespace
}  // namespace engine

#include "engine/audio/RecordingAudioBackend.h"

namespace engine {
namespace {

// A recording holds exactly the frames' time (the fraction of a sample carried over), and each
// sound where the frame that started it falls.
TEST(RecordingAudioBackend, WritesExactlyTheFramesTimeWithEachSoundInPlace) {
    std::string whyNot;
    auto backend = RecordingAudioBackend::Open(8, &whyNot);
    if (!backend) GTEST_SKIP() << whyNot;
    const auto path = std::filesystem::temp_directory_path() / "rookmarch_recording.wav";
    auto writer = std::make_shared<WaveWriter>();
    ASSERT_TRUE(writer->Open(path.string(), 2, AudioClip::kSampleRate, whyNot)) << whyNot;
    backend->RecordInto(writer);
    AudioDevice device(std::move(backend));

    std::vector<float> tone(size_t(0.1 * AudioClip::kSampleRate));
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * float(std::sin(double(i) * 0.07));
    const AudioSourceId s = device.CreateSource();
    device.SetClip(s, std::make_shared<const AudioClip>("tone", tone));
    for (int frame = 0; frame < 60; ++frame) {  // a second at 60 frames a second
        if (frame == 30) device.Play(s);
        device.Update(1.0f / 60.0f);
    }
    EXPECT_NEAR(double(writer->frames()), AudioClip::kSampleRate, 1.0);
    ASSERT_TRUE(writer->Close(whyNot)) << whyNot;
    device.Update(1.0f / 60.0f);  // mixed after the file was closed: dropped

    WaveData wave;
    ASSERT_TRUE(ReadWaveFile(path.string(), wave));
    std::filesystem::remove(path);
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.sampleRate, AudioClip::kSampleRate);
    size_t first = 0, last = 0;
    for (size_t i = 0; i < wave.samples.size(); ++i) {
        if (std::abs(wave.samples[i]) < 1e-3f) continue;
        if (!first) first = i / 2;
        last = i / 2;
    }
    // Started in frame 30, so heard from its mix on: 0.5 s in, for the tone's 0.1 s.
    EXPECT_NEAR(double(first), 0.5 * AudioClip::kSampleRate, 0.002 * AudioClip::kSampleRate);
    EXPECT_NEAR(double(last - first), 0.1 * AudioClip::kSampleRate, 0.002 * AudioClip::kSampleRate);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Held voices render silence and go on where they were once let go; a stopped one stays stopped.
TEST(OpenALLoopback, PausedVoicesHoldAndGoOnWhereTheyWere) {
    std::string whyNot;
    auto backend = OpenALAudioBackend::OpenLoopback(4, &whyNot);
    if (!backend) GTEST_SKIP() << whyNot;
    std::vector<float> tone(size_t(0.2 * AudioClip::kSampleRate), 0.0f);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * float(std::sin(double(i) * 0.05));
    auto clip = std::make_shared<const AudioClip>("tone", tone);
    backend->StartVoice(0, clip, 0.0, VoiceParams{});
    auto peakOf = [&](double seconds) {
        std::vector<float> out(2 * size_t(seconds * AudioClip::kSampleRate));
        EXPECT_TRUE(backend->Render(out));
        float peak = 0;
        for (float s : out) peak = std::max(peak, std::abs(s));
        return peak;
    };
    EXPECT_GT(peakOf(0.1), 0.1f);
    backend->SetPaused(true);
    EXPECT_LT(peakOf(0.3), 1e-3f) << "held";
    backend->SetPaused(false);
    EXPECT_GT(peakOf(0.12), 0.1f) << "the last 0.1 s of the tone, after the pause";
    EXPECT_LT(peakOf(0.1), 1e-3f) << "and no more than its rest";
}

}  // namespace
}  // namespace engine
