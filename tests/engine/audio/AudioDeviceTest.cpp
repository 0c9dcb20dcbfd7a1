/*
 * Drives the audio device by hand with fixed Update steps and checks what it reports and what its
 * silent mixer renders. A test makes a source, gives it a clip, calls Play and then steps time,
 * since voices are handed out and playback moves on in Update. The first Update after Play leaves
 * a sound at 0, so n steps of dt put it at (n - 1) * dt, and the expected times below rest on
 * that. Playing and holding a voice are separate states: a source can keep its time while no voice
 * renders it.
 */
#include "engine/audio/AudioDevice.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SfxSynth.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// With no decay, the sustain sets how long the clip lasts, and the tests count on that being
// `seconds`.
AudioClipPtr Tone(float seconds, float frequency = 440.0f) {
    SoundDescription d;
    SfxParams p;
    p.wave = SfxWave::Sine;
    p.frequency = frequency;
    p.sustain = seconds;
    p.decay = 0;
    p.volume = 0.5f;
    d.layers.push_back(p);
    return std::make_shared<const AudioClip>(SynthesizeSound(d, "tone"));
}

// The backend and the settings get the same voice count, so the device never hands out a voice the
// backend lacks.
AudioDevice MakeNullDevice(int voices = 32) {
    AudioSettings settings;
    settings.voices = voices;
    return AudioDevice(std::make_unique<NullAudioBackend>(voices), settings);
}

TEST(AudioDevice, NullBackendEndsPlaybackAfterTheClipLength) {
    AudioDevice device = MakeNullDevice();
    const AudioSourceId s = device.CreateSource();
    device.SetClip(s, Tone(0.25f));
    device.Play(s);
    EXPECT_TRUE(device.IsPlaying(s));
    // The sound starts in the frame it is played and then runs on frame time.
    int frames = 0;
    // The cap of 100 turns a sound that never ends into a failed count instead of a hang.
    while (device.IsPlaying(s) && frames < 100) {
        device.Update(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 4);  // heard at 0, 0.1, 0.2; over by 0.3
    EXPECT_FALSE(device.HasVoice(s));

    device.SetLoop(s, true);
    device.Play(s);
    // Ten steps move a restarted sound by 0.9 s: three full rounds of 0.25 s, then 0.15 s into the
    // fourth.
    for (int i = 0; i < 10; ++i) device.Update(0.1f);
    EXPECT_TRUE(device.IsPlaying(s));
    EXPECT_NEAR(device.PlaybackTime(s), std::fmod(0.9, 0.25), 1e-4);
    device.Stop(s);
    EXPECT_FALSE(device.IsPlaying(s));
}

TEST(AudioDevice, HandlesReadInvalidAfterDestroyAndEmptyClipsDoNotPlay) {
    AudioDevice device = MakeNullDevice();
    const AudioSourceId a = device.CreateSource();
    device.DestroySource(a);
    const AudioSourceId b = device.CreateSource();  // reuses the slot
    EXPECT_EQ(a.index, b.index);
    EXPECT_FALSE(device.Exists(a));
    // The dead handle shares its index with b, so a call that went by index alone would give b
    // this clip and start it. The clip has to be set as well, since b without one would stay quiet
    // either way.
    device.SetClip(a, Tone(1));
    device.Play(a);
    EXPECT_FALSE(device.IsPlaying(b));
    device.Play(b);  // no clip
    EXPECT_FALSE(device.IsPlaying(b));
    device.SetClip(b, std::make_shared<const AudioClip>("empty", std::vector<float>{}));
    device.Play(b);
    EXPECT_FALSE(device.IsPlaying(b));
}

// A lower number is more important: with two voices, 10 and 50 keep theirs and 200 gives way.
TEST(AudioDevice, LeastImportantVoiceIsStolenAndComesBackLater) {
    AudioDevice device = MakeNullDevice(2);
    auto make = [&](int priority) {
        const AudioSourceId id = device.CreateSource();
        device.SetClip(id, Tone(2));
        device.SetPriority(id, priority);
        return id;
    };
    const AudioSourceId important = make(10), minor = make(200), middle = make(50);
    device.Play(important);
    device.Play(minor);
    device.Update(0.02f);
    EXPECT_TRUE(device.HasVoice(important));
    EXPECT_TRUE(device.HasVoice(minor));

    device.Play(middle);
    device.Update(0.02f);
    EXPECT_TRUE(device.HasVoice(important));
    EXPECT_TRUE(device.HasVoice(middle));
    EXPECT_FALSE(device.HasVoice(minor));
    EXPECT_TRUE(device.IsPlaying(minor));  // still timed, so game logic sees it playing

    // Stop frees the voice, and the next Update gives it to the waiting source.
    device.Stop(important);
    device.Update(0.02f);
    EXPECT_TRUE(device.HasVoice(minor));
    // Three updates since its Play make 0.04 s, the step it spent without a voice included, so it
    // comes back where it would have been anyway.
    EXPECT_NEAR(device.PlaybackTime(minor), 0.04f, 1e-5f);
}

TEST(AudioDevice, AmongEqualPrioritiesTheOldestIsStolen) {
    AudioDevice device = MakeNullDevice(2);
    AudioSourceId ids[3];
    // One Update after each Play gives the three sources different ages; the third finds both
    // voices taken and displaces the first.
    for (AudioSourceId& id : ids) {
        id = device.CreateSource();
        device.SetClip(id, Tone(1));
        device.SetPriority(id, 128);
        device.Play(id);
        device.Update(0.02f);
    }
    EXPECT_FALSE(device.HasVoice(ids[0]));
    EXPECT_TRUE(device.HasVoice(ids[1]));
    EXPECT_TRUE(device.HasVoice(ids[2]));
    // Priorities outside 0..256 are clamped rather than wrapping.
    device.SetPriority(ids[0], -5);
    // As 0, the priority beats the 128 of the others and wins a voice back. Wrapped to a large
    // number it would rank last and stay without one.
    device.Update(0.02f);
    EXPECT_TRUE(device.HasVoice(ids[0]));
}

// Sum of squares of one channel over frames [fromFrame, toFrame). Samples are interleaved, so
// frame f of a channel sits at 2 * f + channel. An end past the buffer is cut to its length, which
// lets callers pass a generous bound.
float Energy(const std::vector<float>& stereo, size_t channel, size_t fromFrame, size_t toFrame) {
    double e = 0;
    for (size_t f = fromFrame; f < std::min(toFrame, stereo.size() / 2); ++f) e += stereo[2 * f + channel] * stereo[2 * f + channel];
    return float(e);
}

TEST(AudioDevice, NullMixerRendersTheClipForItsLength) {
    auto backend = std::make_unique<NullAudioBackend>(8);
    // The device takes ownership on the move, so the plain pointer is fetched first; it is valid
    // only while the device keeps this backend.
    NullAudioBackend* mixer = backend.get();
    AudioDevice device(std::move(backend));
    mixer->SetCapture(true);
    const AudioSourceId s = device.CreateSource();
    device.SetClip(s, Tone(0.2f));
    device.Play(s);
    for (int i = 0; i < 15; ++i) device.Update(0.02f);  // 0.3 s

    const std::vector<float>& out = mixer->Captured();
    EXPECT_EQ(out.size(), size_t(2 * std::lround(0.3 * AudioClip::kSampleRate)));
    const size_t clipFrames = size_t(0.2 * AudioClip::kSampleRate);
    EXPECT_GT(Energy(out, 0, 0, clipFrames), 100.0f);
    // Ten frames of slack allow for rounding at the clip's end; after them the output must be
    // exactly zero.
    EXPECT_EQ(Energy(out, 0, clipFrames + 10, out.size() / 2), 0.0f);
    EXPECT_FLOAT_EQ(Energy(out, 0, 0, clipFrames), Energy(out, 1, 0, clipFrames));  // 2D: centred
}

TEST(AudioDevice, SpatialSourcesPanAndFadeWithDistanceFromTheListener) {
    struct Case {
        Vec3 position;
        float blend;
        float expectLeftOverRight;  // <1: right is louder
    };
    // Listener at (0,0,-10) looking along +Z: +X is to its right.
    const Case cases[] = {
        {{5, 0, -10}, 1.0f, 0.0f},
        {{-5, 0, -10}, 1.0f, INFINITY},
        {{5, 0, -10}, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        auto backend = std::make_unique<NullAudioBackend>(4);
        NullAudioBackend* mixer = backend.get();
        AudioDevice device(std::move(backend));
        device.SetListener({0, 0, -10}, {0, 0, 1}, {0, 1, 0});
        mixer->SetCapture(true);
        const AudioSourceId s = device.CreateSource();
        device.SetClip(s, Tone(0.1f));
        device.SetPosition(s, c.position);
        device.SetSpatialBlend(s, c.blend);
        device.Play(s);
        device.Update(0.05f);
        const float left = Energy(mixer->Captured(), 0, 0, 2000), right = Energy(mixer->Captured(), 1, 0, 2000);
        // An infinite ratio cannot be checked by multiplying, as 0 * INFINITY is NaN, so this case
        // asks for a silent right channel instead.
        if (std::isinf(c.expectLeftOverRight))
            EXPECT_EQ(right, 0.0f);
        else
            EXPECT_FLOAT_EQ(left, right * c.expectLeftOverRight);
    }

    // Twice the distance past the full-volume radius: half the amplitude.
    auto peakAt = [](float distance) {
        // A new device for each distance keeps one measurement's samples out of the next. The
        // source lies on the Z axis, and the peak is taken over both channels.
        auto backend = std::make_unique<NullAudioBackend>(4);
        NullAudioBackend* mixer = backend.get();
        AudioDevice device(std::move(backend));
        mixer->SetCapture(true);
        const AudioSourceId s = device.CreateSource();
        device.SetClip(s, Tone(0.1f));
        device.SetSpatialBlend(s, 1);
        device.SetPosition(s, {0, 0, distance});
        device.Play(s);
        device.Update(0.05f);
        float peak = 0;
        for (float x : mixer->Captured()) peak = std::max(peak, std::abs(x));
        return peak;
    };
    EXPECT_NEAR(peakAt(20) / peakAt(10), 0.5f, 1e-3f);
    // Both distances lie within the full-volume radius, so moving from 2 to 4 changes nothing.
    EXPECT_NEAR(peakAt(2) / peakAt(4), 1.0f, 1e-3f);
}

// Output that dies after a few frames, like a headset pulled out.
class DyingBackend final : public AudioBackend {
public:
    explicit DyingBackend(int framesToLive) : framesToLive_(framesToLive) {}
    const char* Name() const override { return "dying"; }
    int VoiceCount() const override { return 4; }
    void StartVoice(int, const AudioClipPtr&, double, const VoiceParams&) override {}
    void UpdateVoice(int, const VoiceParams&) override {}
    void StopVoice(int) override {}
    // Counts down before testing, so a backend given 3 succeeds twice and reports the loss on its
    // third call.
    bool Advance(float) override { return --framesToLive_ > 0; }

private:
    int framesToLive_;
};

TEST(AudioDevice, LostDeviceFallsBackToSilenceAndKeepsTime) {
    AudioDevice device(std::make_unique<DyingBackend>(3));
    const AudioSourceId s = device.CreateSource();
    device.SetClip(s, Tone(1));
    device.SetLoop(s, true);
    device.Play(s);
    LogCapture log;
    for (int i = 0; i < 10; ++i) device.Update(0.1f);
    EXPECT_TRUE(device.IsSilent());
    // Seven more updates follow the failing one, yet the loss is logged once.
    EXPECT_EQ(log.Count("lost"), 1);
    EXPECT_TRUE(device.IsPlaying(s));
    EXPECT_TRUE(device.HasVoice(s));
    // Nine steps of 0.1 s: the update in which the output died is counted once, neither dropped
    // nor repeated by the switch.
    EXPECT_NEAR(device.PlaybackTime(s), 0.9f, 1e-4f);
}

TEST(AudioDevice, HeadlessCreatesTheNullOutputWithOneNotice) {
    LogCapture log;
    auto device = AudioDevice::Create(true);
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->IsSilent());
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(AudioDevice, WithoutHeadlessItNeverFailsEvenWithoutASoundCard) {
    LogCapture log;
    auto device = AudioDevice::Create(false);
    ASSERT_TRUE(device);
    const AudioSourceId s = device->CreateSource();
    device->SetClip(s, Tone(0.05f));
    device->Play(s);
    // The tone is over by the fourth update, at 0.06 s. The loop does not wait for real time, so
    // the end has to come from the steps passed in, whichever output was opened.
    for (int i = 0; i < 5; ++i) device->Update(0.02f);
    EXPECT_FALSE(device->IsPlaying(s));
    EXPECT_EQ(log.Count("audio:"), 1);
}

// An application in the background is silent: every sound holds where it is, one asked for
// meanwhile waits, and both go on from there when it comes back.
TEST(AudioDevice, PausedTimeStandsStillAndNothingStartsUntilResumed) {
    auto backend = std::make_unique<NullAudioBackend>(8);
    NullAudioBackend* mixer = backend.get();
    AudioDevice device(std::move(backend));
    mixer->SetCapture(true);
    const AudioSourceId music = device.CreateSource();
    device.SetClip(music, Tone(2.0f));
    device.SetLoop(music, true);
    device.Play(music);
    // The first step starts the music and the other ten carry it to 0.2 s.
    for (int i = 0; i < 11; ++i) device.Update(0.02f);
    const float at = device.PlaybackTime(music);
    EXPECT_NEAR(at, 0.2f, 1e-4f);

    device.SetPaused(true);
    const AudioSourceId click = device.CreateSource();
    device.SetClip(click, Tone(0.05f));
    device.Play(click);
    const size_t heard = mixer->Captured().size();
    // A whole second of steps, far longer than the 0.05 s click, which would be over by now if its
    // time ran during the pause.
    for (int i = 0; i < 50; ++i) device.Update(0.02f);
    EXPECT_EQ(mixer->Captured().size(), heard) << "nothing is mixed while paused";
    EXPECT_FLOAT_EQ(device.PlaybackTime(music), at);
    EXPECT_TRUE(device.IsPlaying(music));
    EXPECT_FALSE(device.HasVoice(click)) << "a sound asked for in the background waits";

    device.SetPaused(false);
    device.Update(0.02f);
    EXPECT_TRUE(device.HasVoice(click));
    device.Update(0.02f);
    // Only the two steps since resuming count, 2 * 0.02 s.
    EXPECT_NEAR(device.PlaybackTime(music), at + 0.04f, 1e-4f);
    EXPECT_GT(mixer->Captured().size(), heard);
}

}  // namespace
}  // namespace engine
