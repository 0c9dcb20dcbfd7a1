#include "engine/audio/SfxSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kRate = AudioClip::kSampleRate;

SoundDescription OneLayer(SfxParams p, bool loop = false) {
    SoundDescription d;
    d.layers.push_back(std::move(p));
    d.loop = loop;
    return d;
}

float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

TEST(SfxSynth, SameDescriptionGivesSameSamplesAndSeedChangesNoise) {
    SfxParams p;
    p.wave = SfxWave::Noise;
    p.frequency = 3000;
    p.slide = -3;
    p.lowPass = 4000;
    p.lowPassSweep = -2;
    p.vibratoDepth = 1;
    const AudioClip a = SynthesizeSound(OneLayer(p), "a");
    const AudioClip b = SynthesizeSound(OneLayer(p), "b");
    EXPECT_EQ(a.Samples(), b.Samples());
    p.seed = 7;
    const AudioClip c = SynthesizeSound(OneLayer(p), "c");
    EXPECT_NE(a.Samples(), c.Samples());
}

// Every wave honours the envelope: silent before attack ends at 0, sounding in sustain, gone at the end.
TEST(SfxSynth, EnvelopeSetsLengthAndShapeForEveryWave) {
    for (SfxWave wave : {SfxWave::Square, SfxWave::Saw, SfxWave::Sine, SfxWave::Triangle, SfxWave::Noise}) {
        SCOPED_TRACE(int(wave));
        SfxParams p;
        p.wave = wave;
        p.attack = 0.05f;
        p.sustain = 0.1f;
        p.decay = 0.15f;
        p.volume = 0.8f;
        const AudioClip clip = SynthesizeSound(OneLayer(p), "env");
        EXPECT_EQ(clip.SampleCount(), size_t(std::lround(0.3 * kRate)));
        EXPECT_NEAR(clip.Length(), 0.3f, 1e-4f);
        const auto& s = clip.Samples();
        EXPECT_LT(Peak(s, 0, 50), 0.05f);                                    // attack starts at zero
        EXPECT_GT(Peak(s, size_t(0.06 * kRate), size_t(0.14 * kRate)), 0.4f);  // sustain is loud
        EXPECT_LT(Peak(s, s.size() - 50, s.size()), 0.05f);                  // decay ends at zero
    }
}

TEST(SfxSynth, LayersMixWithDelayAndExplicitLength) {
    SoundDescription d;
    SfxParams first;
    first.sustain = 0.1f;
    first.decay = 0;
    SfxParams second = first;
    second.delay = 0.3f;
    second.wave = SfxWave::Sine;
    d.layers = {first, second};
    const AudioClip clip = SynthesizeSound(d, "layers");
    EXPECT_EQ(clip.SampleCount(), size_t(std::lround(0.4 * kRate)));
    EXPECT_EQ(Peak(clip.Samples(), size_t(0.15 * kRate), size_t(0.29 * kRate)), 0.0f);  // the gap is silent
    EXPECT_GT(Peak(clip.Samples(), size_t(0.31 * kRate), size_t(0.39 * kRate)), 0.3f);

    SfxParams fixed;
    fixed.length = 0.5f;
    EXPECT_EQ(SynthesizedLength(OneLayer(fixed)), size_t(std::lround(0.5 * kRate)));
}

// The wrap from the last sample to the first must be no bigger a step than the clip makes anywhere else.
void ExpectSeamless(const AudioClip& clip) {
    const auto& s = clip.Samples();
    ASSERT_GT(s.size(), 100u);
    float largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep + 1e-6f);
    EXPECT_GT(Peak(s, 0, s.size()), 0.05f);
}

TEST(SfxSynth, LoopsAreSeamless) {
    // A rhythmic noise loop: the length becomes whole repeats.
    SfxParams steps;
    steps.wave = SfxWave::Noise;
    steps.frequency = 1200;
    steps.attack = 0.004f;
    steps.sustain = 0.02f;
    steps.decay = 0.09f;
    steps.repeat = 0.15f;
    steps.length = 0.95f;
    steps.lowPass = 1800;
    const SoundDescription running = OneLayer(steps, true);
    const AudioClip runningClip = SynthesizeSound(running, "running");
    EXPECT_EQ(runningClip.SampleCount(), size_t(std::lround(6 * 0.15 * kRate)));
    ExpectSeamless(runningClip);

    // A steady hum: tuned to whole periods.
    SfxParams hum;
    hum.wave = SfxWave::Sine;
    hum.frequency = 437;
    hum.sustain = 0.5f;
    hum.decay = 0;
    const AudioClip humClip = SynthesizeSound(OneLayer(hum, true), "hum");
    ExpectSeamless(humClip);

    // Without the loop flag the same hum ends with a jump.
    const AudioClip cut = SynthesizeSound(OneLayer(hum, false), "cut");
    EXPECT_GT(std::abs(cut.Samples().front() - cut.Samples().back()), 0.0f);
}

TEST(SfxSynth, PitchSlideAndNotesChangeThePitch) {
    // Count zero crossings in two windows: a rising slide crosses more often later.
    auto crossings = [](const std::vector<float>& s, size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n;
    };
    SfxParams p;
    p.wave = SfxWave::Sine;
    p.frequency = 200;
    p.sustain = 1.0f;
    p.decay = 0;
    p.slide = 2;  // two octaves per second
    const AudioClip rising = SynthesizeSound(OneLayer(p), "rising");
    const int early = crossings(rising.Samples(), 0, size_t(0.1 * kRate));
    const int late = crossings(rising.Samples(), size_t(0.9 * kRate), size_t(1.0 * kRate));
    EXPECT_GT(late, early * 3);

    p.slide = 0;
    p.notes = {0, 12};
    p.noteLength = 0.5f;
    const AudioClip octave = SynthesizeSound(OneLayer(p), "octave");
    const int low = crossings(octave.Samples(), size_t(0.1 * kRate), size_t(0.4 * kRate));
    const int high = crossings(octave.Samples(), size_t(0.6 * kRate), size_t(0.9 * kRate));
    EXPECT_NEAR(double(high) / low, 2.0, 0.05);
}

// A retriggered note list is a sequence: every step is a fresh note (silent in the gap its envelope
// leaves), and the list starts over when it ends, so a loop of it joins head to tail.
TEST(SfxSynth, RetriggeredNotesPlayAsASequenceThatStartsOver) {
    auto crossings = [](const std::vector<float>& s, double from, double to) {
        int n = 0;
        for (size_t i = size_t(from * kRate) + 1; i < size_t(to * kRate); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n;
    };
    SfxParams p;
    p.wave = SfxWave::Sine;
    p.frequency = 400;
    p.notes = {0, 12};
    p.noteLength = 0.1f;
    p.retrigger = true;
    p.attack = 0.002f;
    p.sustain = 0.03f;
    p.decay = 0.02f;
    p.length = 0.4f;
    const AudioClip seq = SynthesizeSound(OneLayer(p), "sequence");
    ASSERT_EQ(seq.SampleCount(), size_t(std::lround(0.4 * kRate)));
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const double at = 0.1 * step;
        EXPECT_GT(Peak(seq.Samples(), size_t((at + 0.01) * kRate), size_t((at + 0.03) * kRate)), 0.2f);
        EXPECT_LT(Peak(seq.Samples(), size_t((at + 0.06) * kRate), size_t((at + 0.1) * kRate)), 1e-3f) << "the gap";
        // Steps 0 and 2 are the low note, 1 and 3 the octave above.
        const int n = crossings(seq.Samples(), at + 0.005, at + 0.03);
        EXPECT_NEAR(n, step % 2 ? 40 : 20, 1);
    }

    // Without retrigger the same list glides once and holds its last note.
    p.retrigger = false;
    p.sustain = 0.4f;
    const AudioClip held = SynthesizeSound(OneLayer(p), "held");
    EXPECT_NEAR(crossings(held.Samples(), 0.205, 0.23), 40, 1);

    // As a loop, a sequence fixes the length to whole passes through it.
    p.retrigger = true;
    p.sustain = 0.03f;
    p.length = 0.45f;
    const AudioClip loop = SynthesizeSound(OneLayer(p, true), "loop");
    EXPECT_EQ(loop.SampleCount(), size_t(std::lround(0.4 * kRate)));
    ExpectSeamless(loop);
}

}  // namespace
}  // namespace engine
