/*
 * Checks how the data directory is picked and then made ready. ChooseDataDirectory works on plain
 * strings, so its order of preference is tested from a table, while ResolveDataDirectory is run
 * against real paths inside a temporary directory.
 */
#include "engine/prefs/DataDirectory.h"

#include "tests/engine/prefs/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ChoiceCase {
    const char* option;
    const char* xdg;
    const char* home;
    const char* expected;  // nullptr: no directory can be chosen
};

TEST(DataDirectory, ChoosesOptionThenXdgThenHome) {
    // A relative option is kept as given, but a relative XDG value is passed over in favour of the
    // home directory.
    const ChoiceCase cases[] = {
        {"/data/here", "/xdg", "/home/p", "/data/here"},
        {"relative/dir", "/xdg", "/home/p", "relative/dir"},
        {"", "/xdg", "/home/p", "/xdg/rookmarch"},
        {"", "", "/home/p", "/home/p/.local/share/rookmarch"},
        {"", "not/absolute", "/home/p", "/home/p/.local/share/rookmarch"},
        {"", "", "", nullptr},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(std::string("option='") + c.option + "' xdg='" + c.xdg + "' home='" + c.home + "'");
        auto dir = engine::ChooseDataDirectory(c.option, {c.xdg, c.home});
        if (!c.expected) {
            EXPECT_FALSE(dir.has_value());
        } else {
            ASSERT_TRUE(dir.has_value());
            EXPECT_EQ(dir->string(), c.expected);
        }
    }
}

TEST(DataDirectory, ResolveCreatesMissingDirectoriesAndReportsObstacles) {
    TempDir tmp;
    std::string error;
    const auto nested = tmp.Path() / "a" / "b";
    auto dir = engine::ResolveDataDirectory(nested.string(), error);
    ASSERT_TRUE(dir.has_value()) << error;
    EXPECT_TRUE(std::filesystem::is_directory(nested));

    WriteFile(tmp.Path() / "file", "x");
    // A plain file stands where the directory should be, so nothing can be created there and the
    // error must name that path.
    auto blocked = engine::ResolveDataDirectory((tmp.Path() / "file").string(), error);
    EXPECT_FALSE(blocked.has_value());
    EXPECT_NE(error.find((tmp.Path() / "file").string()), std::string::npos) << error;
}

}  // namespace
