// scripts/balance plays the real game with the bot and writes its report: a CSV of the promised
// columns, one row a level, and a PNG that decodes. Bad requests are refused saying what is wrong.
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts scripts/balance through the shell and judges it by what it leaves behind: the exit code,
// the printed text, report.csv and report.png. RunBalance does the run for the accepted and the
// refused requests alike, and ReadCsv turns the table into cells for the accepted ones. Each case
// works in a folder of its own named by Work, and that folder is deleted only if nothing failed,
// so a failing case leaves its output behind. ROOKMARCH_SOURCE_DIR and ROOKMARCH_GAME_EXE must be
// defined when this is compiled.
struct ScriptRun {
    int exitCode = -1;
    std::string out;
};

// The shell splits args into words, so a value inside it must hold no spaces. A run past 240
// seconds is ended by timeout, which then exits with 124, so a hang fails the cases that expect 0.
ScriptRun RunBalance(const fs::path& work, const std::string& args) {
    // The shell opens out.txt before the script starts, so the folder has to exist by then.
    fs::create_directories(work);
    const std::string cmd = "timeout 240 " + std::string(ROOKMARCH_SOURCE_DIR) + "/scripts/balance " + args + " > " +
                            (work / "out.txt").string() + " 2>&1";
    ScriptRun run;
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so it is unpacked here. A shell ended
    // by a signal has no exit code and gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(work / "out.txt");
    // The command comes first so that a failure message shows how to repeat the run.
    run.out = cmd + "\n" + std::string(std::istreambuf_iterator<char>(in), {});
    return run;
}

// Splits on bare commas and knows no quoting. A file that cannot be opened gives no rows, which
// the row count checks catch.
std::vector<std::vector<std::string>> ReadCsv(const fs::path& file) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');) cells.push_back(cell);
        // getline yields nothing after a final comma: "1,2," gives two cells, and this adds the
        // empty third one.
        if (!line.empty() && line.back() == ',') cells.emplace_back();
        rows.push_back(cells);
    }
    return rows;
}

// Only names the folder; RunBalance creates it. The process id keeps test processes running at
// once apart.
fs::path Work(const char* name) {
    return fs::temp_directory_path() / ("rookmarch_balance_" + std::to_string(::getpid())) / name;
}

TEST(BalanceScriptTest, TwoLevelsOneSessionWriteTheReportAndItsPicture) {
    const fs::path work = Work("two");
    const std::string game = ROOKMARCH_GAME_EXE;
    const ScriptRun run = RunBalance(work, "--levels 1-2 --sessions 1 --game " + game + " --out " + (work / "report").string());
    ASSERT_EQ(run.exitCode, 0) << run.out;

    const auto rows = ReadCsv(work / "report" / "report.csv");
    // Must stop the test here on a mismatch, since rows 0 and 1 are indexed below.
    ASSERT_EQ(rows.size(), 3u) << "a header and one row a level";
    const std::vector<std::string> columns{"level",         "tries",        "wins",
                                           "win_rate_pct",  "first_try_win_rate_pct", "mean_crowd_castle_foot",
                                           "mean_crowd_end", "mean_reward", "mean_seconds"};
    EXPECT_EQ(rows[0], columns);
    for (size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_EQ(rows[i].size(), columns.size());
        EXPECT_EQ(rows[i][0], std::to_string(i)) << "levels are 1-based";
        const int tries = std::stoi(rows[i][1]);
        const int wins = std::stoi(rows[i][2]);
        EXPECT_GE(tries, 1);
        EXPECT_LE(tries, 10);
        EXPECT_LE(wins, 1) << "one session stops trying a level once it is won";
        // The tolerance allows for a percentage rounded to one decimal: 1 win in 3 tries is 33.33,
        // and a printed 33.3 is 0.03 away.
        EXPECT_NEAR(std::stod(rows[i][3]), 100.0 * wins / tries, 0.05);
        EXPECT_GT(std::stod(rows[i][8]), 0.0) << "a try takes game time";
    }
    // The first level is won with a held finger: its castle was reached with a crowd.
    EXPECT_EQ(rows[1][2], "1") << run.out;
    EXPECT_GT(std::stod(rows[1][5]), 0.0);

    engine::Image picture;
    std::string error;
    ASSERT_TRUE(engine::LoadImageFile(work / "report" / "report.png", picture, error)) << error;
    EXPECT_GE(picture.width, 600);
    EXPECT_GE(picture.height, 400);
    // The 30 % floor's label (its red) stands beside the left axis, where no bar can cover it:
    // drawn inside the plot, the last level's full bar hid it.
    int floorLabel = 0;
    // Counts exact matches in the leftmost 90 columns over the full height. Blended edge pixels of
    // the letters do not match, so the count needs only to pass 10.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < 90 && x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            floorLabel += p[0] == 205 && p[1] == 60 && p[2] == 50;
        }
    EXPECT_GT(floorLabel, 10) << "no floor label beside the win-rate axis";
    if (!HasFailure()) fs::remove_all(work);
}

// A range starting past level 1 is played from level 1, as a player gets there, and reports only
// its own rows; --quick starts there.
TEST(BalanceScriptTest, ARangeReportsOnlyItsOwnLevels) {
    const std::string game = ROOKMARCH_GAME_EXE;
    // The empty string is the plain run; its first character is the terminator, which picks the
    // trace text and the folder. Separate folders keep the second run from reading the first one's
    // report.
    for (const char* quick : {"", " --quick"}) {
        SCOPED_TRACE(quick[0] ? "quick" : "from level 1");
        const fs::path work = Work(quick[0] ? "range_quick" : "range");
        const ScriptRun run =
            RunBalance(work, "--levels 2 --sessions 1" + std::string(quick) + " --game " + game + " --out " + (work / "r").string());
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const auto rows = ReadCsv(work / "r" / "report.csv");
        // The header and level 2 alone: a row for level 1 would make it three.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][0], "2");
        EXPECT_GE(std::stoi(rows[1][1]), 1);
        if (!HasFailure()) fs::remove_all(work);
    }
}

struct Refusal {
    const char* name;
    const char* args;  // GAME stands for the real game
    const char* message;
};

class BalanceRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(BalanceRefusalTest, ExitsNonZeroSayingWhatIsWrong) {
    const Refusal& c = GetParam();
    const fs::path work = Work(c.name);
    std::string args = c.args;
    // Swaps the four letters of GAME for the real path. The no_game case has no such word and
    // keeps its missing path.
    if (const size_t at = args.find("GAME"); at != std::string::npos) args.replace(at, 4, ROOKMARCH_GAME_EXE);
    const ScriptRun run = RunBalance(work, args + " --out " + (work / "report").string());
    EXPECT_NE(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(work / "report" / "report.csv")) << "a refused request wrote a report";
    if (!HasFailure()) fs::remove_all(work);
}

// Each name becomes part of a test name and also the work folder, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, BalanceRefusalTest,
    ::testing::Values(
        Refusal{"level_zero", "--levels 0-2 --game GAME", "--levels: expected 1 <= A <= B (level 1 is the table's first row)"},
        Refusal{"backwards", "--levels 3-1 --game GAME", "--levels: expected 1 <= A <= B"},
        Refusal{"not_a_range", "--levels one --game GAME", "--levels: expected A-B"},
        Refusal{"past_the_table", "--levels 1000-1001 --game GAME", "--levels 1000-1001: the level table has levels 1-"},
        Refusal{"no_sessions", "--sessions 0 --game GAME", "--sessions: expected a whole number from 1 to 1000, got '0'"},
        Refusal{"no_game", "--game /nonexistent/rookmarch", "no game at /nonexistent/rookmarch"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
