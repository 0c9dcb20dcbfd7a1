/*
 * Checks that WaveWriter, fed in pieces, makes the same bytes as WriteWaveFile given everything at
 * once, and that ReadWaveFile gets the samples back. A writer goes through Open, any number of
 * Append calls and then Close. Open and Close return false and fill in the error text; a write
 * that fails in between is reported by Close.
 */
#include "engine/audio/WaveFile.h"

#include "tests/support/ProcessId.h"
#include "tests/support/WebSkips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on platforms that translate line ends.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A recording written piece by piece is the same file as the whole written at once, and reads back.
TEST(WaveWriter, StreamedPiecesMakeTheSameFileAsTheWhole) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("rookmarch_wave_" + std::to_string(support::ProcessId()));
    fs::create_directories(dir);
    std::vector<float> samples(2 * 1000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.8f * float(std::sin(double(i) * 0.01));
    samples[10] = std::numeric_limits<float>::quiet_NaN();  // a broken mix writes silence, not noise
    samples[11] = 3.0f;                                        // and is held to full scale

    ASSERT_TRUE(WriteWaveFile((dir / "whole.wav").string(), samples, 2, 44100));
    WaveWriter out;
    std::string error;
    ASSERT_TRUE(out.Open((dir / "pieces.wav").string(), 2, 44100, error)) << error;
    // 294 floats are 147 stereo frames, so no piece splits a frame. 2000 samples make six full
    // pieces (1764) and a last one of 236, which covers a short final piece as well.
    for (size_t at = 0; at < samples.size(); at += 294) {
        const size_t n = std::min<size_t>(294, samples.size() - at);
        out.Append(std::span<const float>(samples).subspan(at, n));
    }
    // A frame is one sample for each channel: 2000 samples over 2 channels.
    EXPECT_EQ(out.frames(), 1000u);
    ASSERT_TRUE(out.Close(error)) << error;
    EXPECT_TRUE(out.Close(error)) << "closing twice is harmless";
    EXPECT_EQ(Bytes(dir / "pieces.wav"), Bytes(dir / "whole.wav"));

    WaveData back;
    ASSERT_TRUE(ReadWaveFile((dir / "pieces.wav").string(), back));
    ASSERT_EQ(back.samples.size(), samples.size());
    EXPECT_EQ(back.samples[10], 0.0f);
    // The tolerance leaves room for rounding in the stored samples.
    EXPECT_NEAR(back.samples[11], 1.0f, 1e-4f);
    EXPECT_NEAR(back.samples[500], samples[500], 1e-4f);
    fs::remove_all(dir);
}

TEST(WaveWriter, AFileThatCannotBeWrittenIsSaidWithItsPath) {
    ROOKMARCH_SKIP_WITHOUT_FS_REFUSALS();
    WaveWriter out;
    std::string error;
    EXPECT_FALSE(out.Open("/no/such/folder/x.wav", 2, 44100, error));
    EXPECT_NE(error.find("cannot write '/no/such/folder/x.wav'"), std::string::npos) << error;
    EXPECT_FALSE(out.Open(fs::temp_directory_path().string(), 2, 44100, error)) << "a folder";
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(out.Open("", 2, 44100, error));
    // Three refused opens on the same writer must not leave it open.
    EXPECT_FALSE(out.isOpen());
}

// A disk that fills up mid-recording: the session is told when the file is closed.
TEST(WaveWriter, AFullDiskIsReportedWhenTheRecordingCloses) {
    ROOKMARCH_SKIP_WITHOUT_FS_REFUSALS();
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    WaveWriter out;
    std::string error;
    // On Linux this device can be opened but refuses every write as if the disk were full, so Open
    // succeeds and the trouble comes later.
    ASSERT_TRUE(out.Open("/dev/full", 2, 44100, error)) << error;
    // One second of stereo, 88200 floats, appended twice.
    const std::vector<float> second(2 * 44100, 0.25f);
    out.Append(second);
    out.Append(second);
    EXPECT_FALSE(out.Close(error));
    EXPECT_NE(error.find("'/dev/full': "), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
