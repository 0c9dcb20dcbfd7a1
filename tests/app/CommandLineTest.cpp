// The executable refuses a value outside its option's range at start, naming the range, rather
// than wrapping it into another game or waiting for something that never comes.
#include "GameProcess.h"

#include "engine/audio/WaveFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Starts the game through apptest::RunGame with one set of options at a time and checks how the
// start or the session ends. The table of refused values expects exit code 2, a message and no
// saved progress; the tests after it cover accepted range ends, a screenshot frame that is never
// reached and a recorded sound file. Each test builds its folder from the process id and deletes
// it only when nothing failed.
struct Refusal {
    const char* name;
    const char* args;
    const char* message;  // expected in what the program prints
};

class RefusedValueTest : public ::testing::TestWithParam<Refusal> {
protected:
    // One parent folder for the whole process; each case adds its own name below it.
    static fs::path Work() { return fs::temp_directory_path() / ("rookmarch_cli_" + std::to_string(::getpid())); }
};

TEST_P(RefusedValueTest, ExitsTwoNamingTheRange) {
    const Refusal& c = GetParam();
    const fs::path work = Work() / c.name;
    // The script is written before RunGame gets to create any folder, so this one must be made
    // first.
    fs::create_directories(work);
    // The script a case may name: a wait for a moment the game never marks.
    std::ofstream(work / "script.txt") << "# waits forever unless refused\nframes 2\nwait nosuchmoment\n";
    std::string args = c.args;
    // Six is the length of SCRIPT. The search is case-sensitive, so the option --input-script
    // itself is not touched, and cases without the word pass through unchanged.
    if (const size_t at = args.find("SCRIPT"); at != std::string::npos) args.replace(at, 6, (work / "script.txt").string());
    // RunGame reports a run past 120 seconds as -1, so an option that is accepted and then waits
    // fails the check for 2.
    const apptest::GameRun run = apptest::RunGame(work, args, "", 120);
    // Exit code 2 is for a request refused at start; a session that ran and could not deliver its
    // picture ends with 1, as ScreenshotFrameTest expects.
    EXPECT_EQ(run.exitCode, 2) << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    // RunGame creates the data folder itself, so only the file inside it tells whether the game
    // saved something.
    EXPECT_FALSE(fs::exists(work / "data" / "prefs.json")) << "a refused start wrote progress";
    if (!HasFailure()) fs::remove_all(work);
}

// The seed limit is 2^64 - 1, the very value -1 would wrap to in an unsigned 64-bit number, so the
// sign has to be caught in the text. NaN compares false with everything, so a check for "below the
// minimum or above the maximum" would let it through. The last case expects script.txt:3 because
// the comment on the script's first line counts as a line.
INSTANTIATE_TEST_SUITE_P(
    Options, RefusedValueTest,
    ::testing::Values(
        Refusal{"negative_seed", "--seed -1", "--seed: expected a whole number from 0 to 18446744073709551615, got '-1'"},
        Refusal{"huge_seed", "--seed 99999999999999999999", "--seed: expected a whole number from 0 to 18446744073709551615"},
        Refusal{"text_seed", "--seed 7x", "--seed: expected a whole number"},
        Refusal{"nan_frame_time", "--fixed-dt nan", "--fixed-dt: expected seconds from 0.0001 to 1, got 'nan'"},
        Refusal{"huge_frame_time", "--fixed-dt 1e9", "--fixed-dt: expected seconds from 0.0001 to 1"},
        Refusal{"tiny_frame_time", "--fixed-dt 1e-40", "--fixed-dt: expected seconds from 0.0001 to 1"},
        Refusal{"zero_frame_time", "--fixed-dt 0", "--fixed-dt: expected seconds from 0.0001 to 1"},
        Refusal{"infinite_frame_time", "--fixed-dt inf", "--fixed-dt: expected seconds"},
        Refusal{"no_runs", "--autoplay 0", "--autoplay: expected a whole number from 1 to 1000000 runs, got '0'"},
        Refusal{"negative_frames", "--max-frames -3", "--max-frames: expected a whole number from 0"},
        Refusal{"frame_zero", "--screenshot x.png --at-frame 0", "--at-frame: expected a whole number from 1"},
        Refusal{"frame_without_picture", "--fixed-dt 0.02 --at-frame 30", "--at-frame names the frame of --screenshot FILE"},
        Refusal{"negative_level", "--level -1", "--level: expected a whole number from 0"},
        Refusal{"no_tries", "--autoplay 3 --level 0 --autoplay-tries 0",
                "--autoplay-tries: expected a whole number from 1 to 1000 tries, got '0'"},
        Refusal{"tries_on_saved_progress", "--autoplay 3 --autoplay-tries 2",
                "--autoplay-tries needs --autoplay N and --level N (the record stays in memory)"},
        Refusal{"preview_level_zero", "--preview-level 0 --screenshot x.png",
                "--preview-level: expected a whole number from 1 to 1000001 (level 1 is the table's first row), got '0'"},
        Refusal{"preview_without_picture", "--preview-level 2", "--preview-level needs --screenshot FILE, or a window"},
        Refusal{"preview_with_bot", "--preview-level 2 --screenshot x.png --autoplay 3",
                "--preview-level pictures a track as it stands"},
        Refusal{"tries_without_bot", "--level 0 --autoplay-tries 2", "--autoplay-tries needs --autoplay N"},
        Refusal{"unknown_moment", "--fixed-dt 0.02 --screenshot x.png --screenshot-on nosuchmoment",
                "--screenshot-on: no moment 'nosuchmoment'; the moments are loading, menu,"},
        Refusal{"audio_into_missing_folder", "--fixed-dt 0.02 --record-audio /no/such/folder/session.wav",
                "--record-audio: cannot write '/no/such/folder/session.wav'"},
        Refusal{"audio_into_a_folder", "--fixed-dt 0.02 --record-audio /", "--record-audio: cannot write '/'"},
        Refusal{"script_unknown_moment", "--fixed-dt 0.02 --input-script SCRIPT",
                "script.txt:3: wait: no moment 'nosuchmoment'; the moments are loading, menu,"}),
    [](const auto& info) { return std::string(info.param.name); });

// The ends of the ranges are values like any other; --max-frames 0 is no limit, so the bot's one
// run ends that session.
TEST(AcceptedValueTest, RangeEndsStart) {
    // The three sessions share this folder, so each one starts with whatever data the one before
    // it left.
    const fs::path work = fs::temp_directory_path() / ("rookmarch_cli_ok_" + std::to_string(::getpid()));
    // The first two pair the lowest seed with the longest frame time and the highest seed with the
    // shortest, so two runs cover four range ends.
    for (const char* args : {"--max-frames 3 --seed 0 --fixed-dt 1", "--max-frames 3 --seed 18446744073709551615 --fixed-dt 0.0001",
                             "--max-frames 0 --autoplay 1 --fixed-dt 0.02"}) {
        // The third session has no frame limit; if the bot's run never ended, the 240 seconds
        // would turn it into -1.
        const apptest::GameRun run = apptest::RunGame(work, args, "", 240);
        EXPECT_EQ(run.exitCode, 0) << run.out;
    }
    if (!HasFailure()) fs::remove_all(work);
}

// A picture asked for a frame the session never reaches is a failure said as one, not exit 0
// with no file.
TEST(ScreenshotFrameTest, ASessionEndingBeforeItsFrameFailsSayingSo) {
    const fs::path work = fs::temp_directory_path() / ("rookmarch_cli_shot_" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string picture = (work / "never.png").string();
    // Five frames are played and the picture is asked for at frame 50, so the session ends first.
    const apptest::GameRun run =
        apptest::RunGame(work, "--max-frames 5 --fixed-dt 0.02 --screenshot " + picture + " --at-frame 50", "", 120);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("the game ended at frame 5, before frame 50, so no screenshot was taken"), std::string::npos)
        << run.out;
    // The exit code alone would not show a picture taken at the wrong frame and left on disk.
    EXPECT_FALSE(fs::exists(picture));
    if (!HasFailure()) fs::remove_all(work);
}

// --record-audio writes what a headless session plays: exactly its frames' time, the tune from
// the loading screen on, nothing clipped.
TEST(RecordAudioTest, AHeadlessSessionIsWrittenToAWaveFile) {
    const fs::path work = fs::temp_directory_path() / ("rookmarch_cli_audio_" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string file = (work / "session.wav").string();
    // 250 frames of 0.02 s make five seconds of sound.
    const apptest::GameRun run = apptest::RunGame(work, "--max-frames 250 --fixed-dt 0.02 --record-audio " + file, "", 240);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The game can exit with 0 and say that recording is not possible; then there is no file to
    // check, and the test is skipped, not failed.
    if (run.out.find("nothing can be recorded") != std::string::npos) GTEST_SKIP() << run.out;
    engine::WaveData wave;
    ASSERT_TRUE(engine::ReadWaveFile(file, wave)) << "not a finished wave file";
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.sampleRate, 44100);
    // 0.02 s at 44100 Hz is 882 samples a channel, so 250 frames on two channels give 441000
    // values.
    EXPECT_EQ(wave.samples.size(), 2u * 250 * 882) << "250 frames of 0.02 s";
    float early = 0, peak = 0;
    for (size_t i = 0; i < wave.samples.size(); ++i) {
        peak = std::max(peak, std::abs(wave.samples[i]));
        // The index counts single values of both channels, so the first 88200 are the first
        // second.
        if (i < 2 * 44100) early = std::max(early, std::abs(wave.samples[i]));
    }
    EXPECT_GT(early, 0.02f) << "the music plays on the loading screen";
    // A clipped signal would sit at full scale, 1.0; staying below 0.99 shows that the mix has
    // room left.
    EXPECT_LT(peak, 0.99f);
    if (!HasFailure()) fs::remove_all(work);
}

}  // namespace
