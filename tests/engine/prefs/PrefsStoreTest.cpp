#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsStore.h"

#include "engine/core/Log.h"
#include "tests/engine/prefs/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <functional>
#include <ostream>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using engine::AtomicWriteStop;
using engine::LogCapture;
using engine::PrefsStore;
namespace fs = std::filesystem;

std::vector<fs::path> CorruptCopies(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) found.push_back(e.path());
    return found;
}

TEST(PrefsStore, ValuesSurviveReopeningInTheDocumentedFormat) {
    TempDir dir;
    {
        PrefsStore store(dir.Path());
        EXPECT_TRUE(store.SetInt("SOUND", 1));
        EXPECT_TRUE(store.SetInt("VIBRATION", -7));
        EXPECT_TRUE(store.SetString("USER_DATA", R"({"level":3,"name":"Ünïcode"})"));
        EXPECT_TRUE(store.SetString("GONE", "x"));
        EXPECT_TRUE(store.DeleteKey("GONE"));
        // One key, one value: a later int replaces an earlier string.
        EXPECT_TRUE(store.SetString("SWITCH", "text"));
        EXPECT_TRUE(store.SetInt("SWITCH", 5));
    }

    PrefsStore store(dir.Path());
    EXPECT_TRUE(store.MovedAsidePath().empty());
    EXPECT_EQ(store.GetInt("SOUND", 9), 1);
    EXPECT_EQ(store.GetInt("VIBRATION", 9), -7);
    EXPECT_EQ(store.GetString("USER_DATA"), R"({"level":3,"name":"Ünïcode"})");
    EXPECT_FALSE(store.HasKey("GONE"));
    EXPECT_EQ(store.GetInt("SWITCH"), 5);
    // The wrong type reads as the default, as does a missing key.
    EXPECT_EQ(store.GetString("SWITCH", "dflt"), "dflt");
    EXPECT_EQ(store.GetInt("USER_DATA", 42), 42);
    EXPECT_EQ(store.GetInt("MISSING", 3), 3);

    auto file = nlohmann::json::parse(ReadFile(dir.Path() / "prefs.json"));
    EXPECT_EQ(file["version"], 1);
    EXPECT_EQ(file["values"]["SOUND"], (nlohmann::json{{"int", 1}}));
    EXPECT_EQ(file["values"]["USER_DATA"]["string"], R"({"level":3,"name":"Ünïcode"})");
    EXPECT_EQ(file["values"].size(), 4u);

    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(PrefsStore(dir.Path()).HasKey("SOUND"));
}

TEST(PrefsStore, CrashBeforeRenameLeavesThePreviousFileIntact) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    std::string before;
    {
        PrefsStore store(dir.Path());
        ASSERT_TRUE(store.SetInt("SOUND", 1));
        ASSERT_TRUE(store.SetString("USER_DATA", "old"));
        before = ReadFile(file);

        store.SetWriteStopForTest(AtomicWriteStop::BeforeRename);
        store.SetInt("SOUND", 0);
        store.SetString("USER_DATA", "new");
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_TRUE(fs::exists(engine::AtomicTempPath(file)));
    }

    // The next start reads the last complete write and drops the leftover.
    PrefsStore reopened(dir.Path());
    EXPECT_EQ(reopened.GetInt("SOUND"), 1);
    EXPECT_EQ(reopened.GetString("USER_DATA"), "old");
    EXPECT_TRUE(reopened.MovedAsidePath().empty());
    EXPECT_FALSE(fs::exists(engine::AtomicTempPath(file)));
    ASSERT_TRUE(reopened.SetInt("SOUND", 0));
    EXPECT_EQ(PrefsStore(dir.Path()).GetInt("SOUND", 9), 0);
}

struct CorruptCase {
    const char* name;
    const char* contents;
    const char* mentions;  // part of the warning that says what is wrong
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class PrefsStoreCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(PrefsStoreCorrupt, IsMovedAsideReportedAndTheStoreStartsEmpty) {
    const CorruptCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    WriteFile(file, c.contents);

    LogCapture log;
    PrefsStore store(dir.Path());

    EXPECT_FALSE(store.HasKey("SOUND"));
    const fs::path aside = store.MovedAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.parent_path(), dir.Path());
    EXPECT_EQ(ReadFile(aside), c.contents);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(log.Count(aside.string()), 1) << (log.Lines().empty() ? "" : log.Lines().front());
    EXPECT_EQ(log.Count(c.mentions), 1) << (log.Lines().empty() ? "" : log.Lines().front());

    // Writing afterwards starts a fresh file and never touches the copy.
    ASSERT_TRUE(store.SetInt("SOUND", 1));
    EXPECT_EQ(PrefsStore(dir.Path()).GetInt("SOUND"), 1);
    EXPECT_EQ(ReadFile(aside), c.contents);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrefsStoreCorrupt,
    ::testing::Values(
        CorruptCase{"Empty", "", "line 1, column 1"},
        CorruptCase{"Truncated", "{\n  \"version\": 1,\n  \"values\": {\"SOUND\": {\"int\"", "line 3"},
        CorruptCase{"NotAnObject", "[1, 2]", "top level"},
        CorruptCase{"NewerVersion", R"({"version": 2, "values": {}})", "\"version\""},
        CorruptCase{"UntypedValue", R"({"version": 1, "values": {"SOUND": 1}})", "values.\"SOUND\""},
        CorruptCase{"IntAsText", R"({"version": 1, "values": {"SOUND": {"int": "1"}}})", "values.\"SOUND\".int"},
        CorruptCase{"IntTooBig", R"({"version": 1, "values": {"SOUND": {"int": 4294967296}}})", "32-bit"},
        CorruptCase{"TwoTypes", R"({"version": 1, "values": {"SOUND": {"int": 1, "string": "1"}}})",
                    "values.\"SOUND\""}),
    [](const auto& info) { return info.param.name; });

TEST(PrefsStore, EachCorruptStartKeepsItsOwnCopy) {
    TempDir dir;
    WriteFile(dir.Path() / "prefs.json", "first");
    fs::path a = PrefsStore(dir.Path()).MovedAsidePath();
    WriteFile(dir.Path() / "prefs.json", "second");
    fs::path b = PrefsStore(dir.Path()).MovedAsidePath();
    ASSERT_NE(a, b);
    EXPECT_EQ(ReadFile(a), "first");
    EXPECT_EQ(ReadFile(b), "second");
    EXPECT_EQ(CorruptCopies(dir.Path()).size(), 2u);
}

// Ways a write can fail; each makes the directory or the disk refuse, then undoes it.
struct WriteFault {
    const char* name;
    std::function<bool(const fs::path& dir)> apply;  // false: not possible here (skip)
    std::function<void(const fs::path& dir)> undo;
};

void PrintTo(const WriteFault& f, std::ostream* os) { *os << f.name; }

class PrefsStoreWriteFailure : public ::testing::TestWithParam<WriteFault> {};

TEST_P(PrefsStoreWriteFailure, IsReportedAndKeepsThePreviousFile) {
    const WriteFault& fault = GetParam();
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    PrefsStore store(dir.Path());
    ASSERT_TRUE(store.SetInt("SOUND", 1));
    ASSERT_TRUE(store.SetString("USER_DATA", "saved"));
    const std::string before = ReadFile(file);

    if (!fault.apply(dir.Path())) GTEST_SKIP() << "cannot arrange this fault here";
    LogCapture log;
    const bool saved = store.SetString("USER_DATA", std::string(8192, 'n'));
    fault.undo(dir.Path());

    EXPECT_FALSE(saved);
    EXPECT_EQ(log.Count("not saved"), 1);
    EXPECT_EQ(ReadFile(file), before);
    // The session goes on with the new value; disk still has the old one.
    EXPECT_EQ(store.GetString("USER_DATA").size(), 8192u);
    PrefsStore reopened(dir.Path());
    EXPECT_EQ(reopened.GetString("USER_DATA"), "saved");
    EXPECT_EQ(reopened.GetInt("SOUND"), 1);
    EXPECT_TRUE(reopened.MovedAsidePath().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrefsStoreWriteFailure,
    ::testing::Values(
        // Root ignores permissions, so this one only runs for normal users.
        WriteFault{"ReadOnlyDirectory",
                   [](const fs::path& dir) {
                       if (::geteuid() == 0) return false;
                       fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
                       return true;
                   },
                   [](const fs::path& dir) { fs::permissions(dir, fs::perms::owner_all); }},
        // Something sits where the temporary file must go: open fails even for root.
        WriteFault{"TempPathBlocked",
                   [](const fs::path& dir) {
                       fs::create_directory(dir / "prefs.json.tmp");
                       WriteFile(dir / "prefs.json.tmp" / "keep", "x");
                       return true;
                   },
                   [](const fs::path& dir) { fs::remove_all(dir / "prefs.json.tmp"); }},
        // A file size limit stands in for a full disk: the write stops part way.
        WriteFault{"DiskFull",
                   [](const fs::path&) {
                       std::signal(SIGXFSZ, SIG_IGN);
                       rlimit limit{};
                       ::getrlimit(RLIMIT_FSIZE, &limit);
                       limit.rlim_cur = 1024;
                       return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
                   },
                   [](const fs::path&) {
                       rlimit limit{};
                       ::getrlimit(RLIMIT_FSIZE, &limit);
                       limit.rlim_cur = limit.rlim_max;
                       ::setrlimit(RLIMIT_FSIZE, &limit);
                       std::signal(SIGXFSZ, SIG_DFL);
                   }}),
    [](const auto& info) { return info.param.name; });

TEST(PrefsStore, RefusesTextThatIsNotUtf8AndKeepsSaving) {
    TempDir dir;
    PrefsStore store(dir.Path());
    LogCapture log;
    EXPECT_FALSE(store.SetString("USER_DATA", "bad \xff byte"));
    EXPECT_FALSE(store.SetInt("bad \xc3 key", 1));
    EXPECT_FALSE(store.HasKey("USER_DATA"));
    EXPECT_EQ(log.Count("UTF-8"), 2);
    EXPECT_TRUE(store.SetInt("SOUND", 1));
    EXPECT_EQ(PrefsStore(dir.Path()).GetInt("SOUND"), 1);
}

TEST(PrefsStore, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
    // A garbage prefs.json in a read-only data directory: it cannot be moved aside, so the store
    // must refuse to save rather than replace it.
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    TempDir dir;
    WriteFile(dir.Path() / "prefs.json", "garbage");
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    PrefsStore store(dir.Path());
    EXPECT_FALSE(store.SetInt("SOUND", 1));
    fs::permissions(dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(ReadFile(dir.Path() / "prefs.json"), "garbage");
    EXPECT_GE(log.Count("could not be moved aside"), 1);
}

TEST(Prefs, ProcessWideStoreIsMemoryOnlyUntilOpened) {
    TempDir dir;
    engine::Prefs::Reset();
    EXPECT_FALSE(engine::Prefs::Instance().IsPersistent());
    EXPECT_TRUE(engine::Prefs::Instance().SetInt("SOUND", 1));
    EXPECT_EQ(engine::Prefs::Instance().GetInt("SOUND"), 1);

    engine::Prefs::Open(dir.Path());
    EXPECT_FALSE(engine::Prefs::Instance().HasKey("SOUND"));
    EXPECT_TRUE(engine::Prefs::Instance().SetInt("VIBRATION", 0));
    EXPECT_EQ(PrefsStore(dir.Path()).GetInt("VIBRATION", 5), 0);
    engine::Prefs::Reset();
    EXPECT_FALSE(fs::exists(dir.Path() / "prefs.json.tmp"));
}

}  // namespace
