/*
 * Measures two audio costs without a sound card: synthesizing the game's sound descriptions, and
 * updating a device with many looping sources. The first benchmark reads and parses the JSON files
 * up front, so its timed loop holds synthesis alone. The second sets up its sources and runs one
 * update before it starts counting allocations, then times listener moves and device updates over
 * the null backend.
 */
#include "AllocCounter.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SfxSynth.h"
#include "engine/audio/SoundDescriptionParser.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::vector<engine::SoundDescription> ReadAllSounds() {
    std::vector<engine::SoundDescription> all;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ROOKMARCH_SOURCE_DIR) / "assets/sounds")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<std::string> notices;
        all.push_back(engine::ParseSoundDescriptionText(text.str(), entry.path().filename().string(), notices));
    }
    return all;
}

// What the game pays at load: every sound in assets/sounds synthesised once.
void BM_AudioSynthesiseAllSounds(benchmark::State& state) {
    const std::vector<engine::SoundDescription> sounds = ReadAllSounds();
    size_t samples = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counters below describe one run through the sounds however
        // many iterations are timed.
        samples = 0;
        for (const auto& d : sounds) samples += engine::SynthesizeSound(d, "bench").SampleCount();
        // Keeps the compiler from dropping the synthesis as work whose result is unused.
        benchmark::DoNotOptimize(samples);
    }
    state.counters["clips"] = double(sounds.size());
    state.counters["seconds_of_audio"] = double(samples) / engine::AudioClip::kSampleRate;
}
BENCHMARK(BM_AudioSynthesiseAllSounds)->Unit(benchmark::kMillisecond);

// A crowd fight: 64 sources playing over 32 voices, re-ranked every frame.
void BM_AudioDeviceUpdateCrowd(benchmark::State& state) {
    engine::AudioSettings settings;
    engine::AudioDevice device(std::make_unique<engine::NullAudioBackend>(settings.voices), settings);
    engine::SoundDescription d;
    d.layers.emplace_back();
    d.layers.back().sustain = 1.0f;
    // One clip is synthesized and shared by all sources, so the source count changes without
    // adding clip data.
    auto clip = std::make_shared<const engine::AudioClip>(engine::SynthesizeSound(d, "bench"));
    std::vector<engine::AudioSourceId> ids;
    for (int i = 0; i < int(state.range(0)); ++i) {
        const auto id = device.CreateSource();
        device.SetClip(id, clip);
        device.SetLoop(id, true);
        device.SetSpatialBlend(id, 1);
        // With at most 256 sources in the registered runs, each gets its own priority from 0 to
        // 255.
        device.SetPriority(id, i % 256);
        // Rows of eight, one unit apart; i / 8 is integer division, so source 13 sits at x = 5, z
        // = 1.
        device.SetPosition(id, {float(i % 8), 0, float(i / 8)});
        device.Play(id);
        ids.push_back(id);
    }
    // The first update after the Play calls stays out of both the timing and the allocation count.
    device.Update(0.016f);
    const auto before = bench::AllocCount();
    for (auto _ : state) {
        device.SetListener({0, 2, -8}, {0, 0, 1}, {0, 1, 0});
        device.Update(1.0f / 60.0f);
    }
    bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_AudioDeviceUpdateCrowd)->Arg(16)->Arg(64)->Arg(256);

}  // namespace
