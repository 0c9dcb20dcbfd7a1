#include "engine/audio/SfxSynth.h"
#include "engine/audio/SoundDescriptionParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

const fs::path kSounds = fs::path(ROOKMARCH_SOURCE_DIR) / "assets" / "sounds";

SoundDescription Read(const std::string& name, std::vector<std::string>& notices) {
    std::ifstream in(kSounds / (name + ".json"));
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSoundDescriptionText(text.str(), "sounds/" + name + ".json", notices);
}

// Every sound the game asks for exists, reads cleanly and sounds: audible, short, not clipped flat.
TEST(SoundAssets, EveryGameSoundSynthesisesCleanly) {
    const char* names[] = {"hit_1", "hit_2", "hit_3", "hit_4", "death", "explosion_1", "explosion_2",
                           "explosion_3", "fire_1", "fire_2", "fire_3", "key", "open_box", "obstacle",
                           "upgrade", "jump", "running", "win", "ui_click", "recruit", "boost",
                           "member_lost", "stinger_win", "stinger_lose", "needle_tick",
                           "coin_tick"};
    std::map<std::string, std::vector<float>> rendered;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::vector<std::string> notices;
        const SoundDescription d = Read(name, notices);
        EXPECT_TRUE(notices.empty()) << notices.front();
        const AudioClip clip = SynthesizeSound(d, name);
        EXPECT_GT(clip.Length(), 0.03f);
        EXPECT_LT(clip.Length(), 3.0f);
        float peak = 0;
        size_t clipped = 0;
        for (float s : clip.Samples()) {
            peak = std::max(peak, std::abs(s));
            clipped += std::abs(s) >= 0.999f;
        }
        EXPECT_GT(peak, 0.15f);
        EXPECT_LT(clipped, clip.SampleCount() / 200);
        for (const auto& [other, samples] : rendered) EXPECT_NE(samples, clip.Samples()) << "same as " << other;
        rendered[name] = clip.Samples();
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(kSounds)) files += entry.path().extension() == ".json";
    EXPECT_EQ(files, std::size(names) + 1);  // a new sound gets a line above; the music has its own test
}

TEST(SoundAssets, RunningLoopIsSeamless) {
    std::vector<std::string> notices;
    const SoundDescription d = Read("running", notices);
    ASSERT_TRUE(d.loop);
    const AudioClip clip = SynthesizeSound(d, "running");
    const auto& s = clip.Samples();
    float largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    // Whole footsteps: the length is a multiple of the step interval.
    const double steps = clip.Length() / d.layers.front().repeat;
    // A 0.9 s loop with a 0.15 s repeat gives 6; a length cutting a step short would give a
    // fraction.
    EXPECT_NEAR(steps, std::round(steps), 1e-3);
}

// The tune: whole bars, loud enough to carry under the effects, never clipped, and no click
// where it starts over (the step across the loop point is like any step inside the tune).
TEST(SoundAssets, MusicLoopsSeamlesslyOverWholeBars) {
    std::vector<std::string> notices;
    const SoundDescription d = Read("music", notices);
    EXPECT_TRUE(notices.empty()) << notices.front();
    ASSERT_TRUE(d.loop);
    const AudioClip clip = SynthesizeSound(d, "music");
    constexpr double kBar = 2.0;  // 4 beats at 120 bpm
    const double bars = clip.Length() / kBar;
    EXPECT_GE(bars, 4.0 - 1e-3);
    EXPECT_NEAR(bars, std::round(bars), 1e-3);

    const auto& s = clip.Samples();
    float peak = 0;
    std::vector<float> steps;
    steps.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        peak = std::max(peak, std::abs(s[i]));
        if (i > 0) steps.push_back(std::abs(s[i] - s[i - 1]));
    }
    EXPECT_GT(peak, 0.3f);
    EXPECT_LT(peak, 0.95f);
    std::sort(steps.begin(), steps.end());
    const float typical = steps[steps.size() * 99 / 100];
    const float seam = std::abs(s.front() - s.back());
    EXPECT_LE(seam, typical) << "the loop point clicks: " << seam << " against " << typical;
}

}  // namespace
}  // namespace engine
