// A session under a fixed frame time or a replay plays the same game whatever else happens on the
// machine: with or without a picture being drawn, with sessions running side by side, with a
// background load that takes its time. Each case runs the real executable and compares the run
// lines the bot prints.
#include "GameProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> lines;  // the {"run":...} lines, in order
    std::string out;                 // everything printed, for failure messages
    int pictureFrame() const;
};

// The frame the "screenshot of frame N written" line names, or -1.
int Outcome::pictureFrame() const {
    std::smatch m;
    static const std::regex shot("screenshot of frame ([0-9]+) written");
    return std::regex_search(out, m, shot) ? std::stoi(m[1]) : -1;
}

class DeterminismTest : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = fs::temp_directory_path() /
                ("rookmarch_same_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(work_);
    }

    // Runs the game with a data directory of its own (a fresh record); `env` goes before the command.
    Outcome Play(const std::string& name, const std::string& args, const std::string& env = "") const {
        const apptest::GameRun run = apptest::RunGame(work_ / name, args, env);
        Outcome o;
        o.exitCode = run.exitCode;
        o.out = run.out;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("{\"run\":", 0) == 0) o.lines.push_back(line);
        return o;
    }

    // Several sessions at once, as on a busy machine.
    template <typename Fn>
    static void AtOnce(size_t n, Fn&& play) {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < n; ++i) threads.emplace_back([&play, i] { play(i); });
        for (std::thread& t : threads) t.join();
    }

    fs::path work_;
};

constexpr const char* kSession = "--seed 7 --fixed-dt 0.02 --autoplay 3";

// A picture is drawn by the GL backend in the frame it is taken and ends the session there; the
// game up to that frame is the one the headless session plays up to the same frame.
TEST_F(DeterminismTest, APictureAtAnyFrameLeavesTheGameAsItWas) {
    const std::vector<int> frames = {700, 1500, 2300, 3100, 3900};
    std::vector<Outcome> headless(frames.size()), pictured(frames.size());
    AtOnce(frames.size() * 2, [&](size_t i) {
        const size_t k = i / 2;
        const std::string at = std::to_string(frames[k]);
        if (i % 2 == 0)
            headless[k] = Play("headless_" + at, std::string(kSession) + " --max-frames " + at);
        else
            pictured[k] = Play("picture_" + at, std::string(kSession) + " --screenshot " + (work_ / ("shot_" + at + ".png")).string() +
                                                    " --at-frame " + at);
    });
    size_t runsSeen = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(frames[k]));
        EXPECT_EQ(headless[k].exitCode, 0) << headless[k].out;
        EXPECT_EQ(pictured[k].exitCode, 0) << pictured[k].out;
        EXPECT_EQ(pictured[k].pictureFrame(), frames[k]) << pictured[k].out;
        EXPECT_TRUE(fs::exists(work_ / ("shot_" + std::to_string(frames[k]) + ".png")));
        EXPECT_EQ(pictured[k].lines, headless[k].lines) << "with the picture:\n" << pictured[k].out << "\nwithout:\n" << headless[k].out;
        runsSeen = std::max(runsSeen, headless[k].lines.size());
    }
    EXPECT_GE(runsSeen, 2u) << "the frames chosen end too early to compare finished runs";
}

// A session played at the machine's pace (no fixed frame time) and recorded replays to the same
// lines every time, ten replays side by side.
TEST_F(DeterminismTest, AMachinePacedRecordingReplaysTheSameTenTimes) {
    const fs::path recording = work_ / "paced.jsonl";
    const Outcome recorded = Play("recorded", "--seed 11 --autoplay 1 --record-input " + recording.string());
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
    ASSERT_EQ(recorded.lines.size(), 1u) << recorded.out;
    std::vector<Outcome> replays(10);
    AtOnce(replays.size(), [&](size_t i) { replays[i] = Play("replay_" + std::to_string(i), "--replay " + recording.string()); });
    for (size_t i = 0; i < replays.size(); ++i) {
        EXPECT_EQ(replays[i].exitCode, 0) << replays[i].out;
        EXPECT_EQ(replays[i].lines, recorded.lines) << "replay " << i << ":\n" << replays[i].out;
    }
}

// The loading screen hands over at its four-second mark, in the same frame, however long the
// gameplay scene takes to load on its thread; the game after it is the same.
TEST_F(DeterminismTest, ASlowBackgroundLoadChangesNothing) {
    constexpr const char* kSlow = "ROOKMARCH_TEST_SLOW_SCENE_LOAD_MS=1500";
    const std::string menu = " --screenshot-on menu --screenshot ";
    Outcome quick, slow, quickMenu, slowMenu;
    AtOnce(4, [&](size_t i) {
        switch (i) {
            case 0: quick = Play("quick", std::string(kSession)); break;
            case 1: slow = Play("slow", std::string(kSession), kSlow); break;
            case 2: quickMenu = Play("quick_menu", "--seed 7 --fixed-dt 0.02" + menu + (work_ / "quick.png").string()); break;
            default: slowMenu = Play("slow_menu", "--seed 7 --fixed-dt 0.02" + menu + (work_ / "slow.png").string(), kSlow); break;
        }
    });
    ASSERT_EQ(quick.exitCode, 0) << quick.out;
    ASSERT_EQ(slow.exitCode, 0) << slow.out;
    EXPECT_EQ(quick.lines.size(), 3u) << quick.out;
    EXPECT_EQ(slow.lines, quick.lines) << "slow load:\n" << slow.out << "\nquick load:\n" << quick.out;
    ASSERT_EQ(quickMenu.exitCode, 0) << quickMenu.out;
    ASSERT_EQ(slowMenu.exitCode, 0) << slowMenu.out;
    EXPECT_GT(quickMenu.pictureFrame(), 0) << quickMenu.out;
    EXPECT_EQ(slowMenu.pictureFrame(), quickMenu.pictureFrame()) << "the menu came at another frame";
}

}  // namespace
