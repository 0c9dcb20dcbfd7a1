/*
 * Exercises the preference store on real files in temporary directories: ordinary saves,
 * interrupted and refused writes, damaged files, and links in place of prefs.json. The usual
 * pattern is to change values through one store and then open a second on the same directory,
 * since the first also answers from memory and can't prove what reached the disk. Where a warning
 * is expected while a store opens, the log capture is created before the store. Tests that depend
 * on refused permissions do their checks in an unprivileged child and pass the failures back as
 * text.
 */
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsStore.h"

#include "engine/core/Log.h"
#include "tests/engine/prefs/TempDir.h"
#include "tests/engine/prefs/Unprivileged.h"
#include "tests/support/WebSkips.h"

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

using engine::AtomicWriteFault;
using engine::LogCapture;
using engine::PrefsStore;
namespace fs = std::filesystem;

// Looks at the directory itself, not below it. Calling rfind with position 0 can match only at the
// start of the name, so it serves as a prefix test. The order of the results is whatever the
// directory gives, so callers should rely on the count alone.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
    return found;
}

std::vector<fs::path> CorruptCopies(const fs::path& dir) { return FilesStartingWith(dir, "prefs.json.corrupt-"); }
// The name can be changed because a save through a link concerns a file called something else,
// such as real.json.
std::vector<fs::path> TempFiles(const fs::path& dir, const std::string& name = "prefs.json") {
    return FilesStartingWith(dir, name + ".tmp");
}

TEST(PrefsStore, ValuesSurviveReopeningInTheDocumentedFormat) {
    TempDir dir;
    {
        // The inner scope ends this store before the next one opens, so the values below can come
        // only from the file.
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
    // Defaults in these reads differ from the stored values, so a lost entry can't pass for a good
    // one.
    EXPECT_EQ(store.GetInt("SOUND", 9), 1);
    EXPECT_EQ(store.GetInt("VIBRATION", 9), -7);
    EXPECT_EQ(store.GetString("USER_DATA"), R"({"level":3,"name":"Ünïcode"})");
    EXPECT_FALSE(store.HasKey("GONE"));
    EXPECT_EQ(store.GetInt("SWITCH"), 5);
    // The wrong type reads as the default, as does a missing key.
    EXPECT_EQ(store.GetString("SWITCH", "dflt"), "dflt");
    EXPECT_EQ(store.GetInt("USER_DATA", 42), 42);
    EXPECT_EQ(store.GetInt("MISSING", 3), 3);

    // Reads the file without the store, to pin the format itself: a version, then one object per
    // key whose single member names the kind, as in {"int": 1}.
    auto file = nlohmann::json::parse(ReadFile(dir.Path() / "prefs.json"));
    EXPECT_EQ(file["version"], 1);
    EXPECT_EQ(file["values"]["SOUND"], (nlohmann::json{{"int", 1}}));
    EXPECT_EQ(file["values"]["USER_DATA"]["string"], R"({"level":3,"name":"Ünïcode"})");
    // SOUND, VIBRATION, USER_DATA and SWITCH remain; the deleted key leaves no entry behind.
    EXPECT_EQ(file["values"].size(), 4u);

    EXPECT_TRUE(store.DeleteAll());
    // A new store confirms that the deletion reached the disk and not just memory.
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
        // Taken after both good saves, so it is the state a crash must leave untouched.
        before = ReadFile(file);

        // From here each save stops after writing its temporary file and before putting it in
        // place.
        store.SetWriteFaultForTest(AtomicWriteFault::CrashBeforeRename);
        store.SetInt("SOUND", 0);
        store.SetString("USER_DATA", "new");
        EXPECT_EQ(ReadFile(file), before);
        // Two interrupted saves leave two files, so a save doesn't reuse the temporary name of the
        // one before.
        EXPECT_EQ(TempFiles(dir.Path()).size(), 2u);
    }
    // What an earlier build left behind goes too.
    WriteFile(dir.Path() / "prefs.json.tmp", "half a wri");

    // The next start reads the last complete write and drops the leftover.
    PrefsStore reopened(dir.Path());
    EXPECT_EQ(reopened.GetInt("SOUND"), 1);
    EXPECT_EQ(reopened.GetString("USER_DATA"), "old");
    EXPECT_TRUE(reopened.MovedAsidePath().empty());
    // Opening the store clears both the two leftovers with their own names and the plain
    // prefs.json.tmp written above.
    EXPECT_TRUE(TempFiles(dir.Path()).empty());
    // The fault belonged to the first store, so saving works again here.
    ASSERT_TRUE(reopened.SetInt("SOUND", 0));
    EXPECT_EQ(PrefsStore(dir.Path()).GetInt("SOUND", 9), 0);
}

// A whole file that cannot be used, as opposed to a file with one bad entry, which has its own
// cases below.
struct CorruptCase {
    const char* name;
    const char* contents;
    const char* mentions;  // part of the warning that says what is wrong
};

// GoogleTest finds this overload by the argument's type and prints the case name in messages
// instead of the raw bytes of the struct.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class PrefsStoreCorrupt : public ::testing::TestWithParam<CorruptCase> {};

// A file nested 50,000 deep: refused as it is read, before anything walks it.
const std::string kDeepPrefs =
    R"({"version": 1, "values": {"SOUND": {"int": )" + std::string(50000, '[') + std::string(50000, ']') + "}}}";

TEST_P(PrefsStoreCorrupt, IsMovedAsideReportedAndTheStoreStartsEmpty) {
    const CorruptCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    WriteFile(file, c.contents);

    // Must exist before the store, which reads the file and warns while it is being constructed.
    LogCapture log;
    PrefsStore store(dir.Path());

    EXPECT_FALSE(store.HasKey("SOUND"));
    const fs::path aside = store.MovedAsidePath();
    ASSERT_FALSE(aside.empty());
    // The copy stays next to the original, where the player can find it.
    EXPECT_EQ(aside.parent_path(), dir.Path());
    EXPECT_EQ(ReadFile(aside), c.contents);
    EXPECT_FALSE(fs::exists(file));
    // The warning has to name the copy, and once only; the next check wants the cause as well.
    EXPECT_EQ(log.Count(aside.string()), 1) << (log.Lines().empty() ? "" : log.Lines().front());
    EXPECT_EQ(log.Count(c.mentions), 1) << (log.Lines().empty() ? "" : log.Lines().front());

    // Writing afterwards starts a fresh file and never touches the copy.
    ASSERT_TRUE(store.SetInt("SOUND", 1));
    EXPECT_EQ(PrefsStore(dir.Path()).GetInt("SOUND"), 1);
    // Compared again after a save, since the new prefs.json must not replace the evidence.
    EXPECT_EQ(ReadFile(aside), c.contents);
}

// The column in the last case can be worked out. The first bracket is at column 44, so column 297
// holds the 254th. Three objects are already open there, which makes it level 257: 256 levels are
// accepted and the next is refused. Changing the text before the brackets in kDeepPrefs moves that
// column. The pointer taken from kDeepPrefs stays valid because the string is a constant that
// lives as long as the program.
INSTANTIATE_TEST_SUITE_P(
    Files, PrefsStoreCorrupt,
    ::testing::Values(
        CorruptCase{"Empty", "", "line 1, column 1"},
        CorruptCase{"Truncated", "{\n  \"version\": 1,\n  \"values\": {\"SOUND\": {\"int\"", "line 3"},
        CorruptCase{"NotAnObject", "[1, 2]", "top level"},
        CorruptCase{"NewerVersion", R"({"version": 2, "values": {}})", "\"version\""},
        // The reader refuses a number beyond a double; where that leaves no readable file, all goes aside.
        CorruptCase{"VersionBeyondDouble", R"({"version": 1e309, "values": {}})", "1e309 at line 1, column 13"},
        CorruptCase{"BeyondDoubleThenCutShort", "{\"version\": 1, \"values\": {\"SOUND\": {\"int\": 1e999", "line 1"},
        CorruptCase{"NestedTooDeep", kDeepPrefs.c_str(),
                    "line 1, column 297 (at values.SOUND.int[0][0][0][0][0]...): arrays and objects nest deeper"}),
    [](const auto& info) { return info.param.name; });

// Ten to the power 400, written out in digits: beyond the largest double, about 1.8e308, with no
// exponent to give it away.
const std::string kDigitsBeyondDouble = "1" + std::string(400, '0');

// One entry the store can't accept, inside a file that is otherwise sound. The entry is a
// std::string because one of the cases is put together at run time.
struct BadEntryCase {
    const char* name;
    std::string entry;     // stored under "SPEED", between two good entries
    const char* mentions;  // part of the warning that says what is wrong
};

void PrintTo(const BadEntryCase& c, std::ostream* os) { *os << c.name; }

class PrefsStoreBadEntry : public ::testing::TestWithParam<BadEntryCase> {};

TEST_P(PrefsStoreBadEntry, CostsOnlyThatEntryAndTheFileIsKeptAside) {
    const BadEntryCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    // The entry is pasted in as raw text, so a case can hold numbers that a JSON library would
    // refuse to produce. Good entries stand on both sides to show that reading goes on after the
    // bad one.
    const std::string contents = R"({"version": 1, "values": {"SOUND": {"int": 0}, "SPEED": )" + c.entry +
                                 R"(, "USER_DATA": {"string": "{\"CurrentLevel\":7}"}}})";
    WriteFile(file, contents);

    LogCapture log;
    PrefsStore store(dir.Path());
    // The stored 0 is read with a default of 1, so losing this entry along with the bad one would
    // show.
    EXPECT_EQ(store.GetInt("SOUND", 1), 0);
    EXPECT_EQ(store.GetString("USER_DATA"), R"({"CurrentLevel":7})");
    EXPECT_FALSE(store.HasKey("SPEED"));

    const fs::path aside = store.MovedAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.parent_path(), dir.Path());
    EXPECT_EQ(ReadFile(aside), contents);
    // One line must carry everything: the copy, the file, the key and the cause.
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& warning = log.Lines().front();
    EXPECT_NE(warning.find(aside.string()), std::string::npos) << warning;
    EXPECT_NE(warning.find(file.string()), std::string::npos) << warning;
    EXPECT_NE(warning.find("\"SPEED\""), std::string::npos) << warning;
    EXPECT_NE(warning.find(c.mentions), std::string::npos) << warning;

    // prefs.json now holds what the game read: the next start is clean and keeps no second copy.
    PrefsStore reopened(dir.Path());
    EXPECT_TRUE(reopened.MovedAsidePath().empty());
    EXPECT_EQ(reopened.GetInt("SOUND", 1), 0);
    EXPECT_EQ(reopened.GetString("USER_DATA"), R"({"CurrentLevel":7})");
    // Still one after the second start, which therefore found nothing left to complain about.
    EXPECT_EQ(CorruptCopies(dir.Path()).size(), 1u);
    EXPECT_EQ(ReadFile(aside), contents);
}

// The integer cases sit right at the edges: 2147483648 is one above the largest 32-bit value,
// -2147483649 one below the smallest, and 18446744073709551616 is 2 to the power 64, too big even
// for an unsigned 64-bit integer. Column 65 follows from the text built in the test: the entry
// starts at column 57, and {"int": takes eight characters with its space. Renaming a key or
// changing a value ahead of it shifts that number.
INSTANTIATE_TEST_SUITE_P(
    Entries, PrefsStoreBadEntry,
    ::testing::Values(BadEntryCase{"Untyped", "1", "values.\"SPEED\": expected"},
                      BadEntryCase{"TwoKinds", R"({"int": 1, "string": "1"})", "values.\"SPEED\": expected"},
                      BadEntryCase{"UnknownKind", R"({"float": 1.5})", "unknown kind \"float\""},
                      BadEntryCase{"IntAsText", R"({"int": "1"})", "values.\"SPEED\".int: not an integer"},
                      BadEntryCase{"StringAsNumber", R"({"string": 5})", "values.\"SPEED\".string: not a string"},
                      BadEntryCase{"IntAbove32Bits", R"({"int": 2147483648})", "2147483648 is outside the 32-bit"},
                      BadEntryCase{"IntBelow32Bits", R"({"int": -2147483649})", "-2147483649 is outside the 32-bit"},
                      BadEntryCase{"IntBeyond64Bits", R"({"int": 18446744073709551616})", "outside the 32-bit"},
                      BadEntryCase{"IntBeyondDouble", R"({"int": 1e309})", "1e309 at line 1, column 65 is beyond"},
                      BadEntryCase{"NegativeBeyondDouble", R"({"int": -1e309})", "-1e309 at line 1"},
                      BadEntryCase{"StringBeyondDouble", R"({"string": 2E400})", "2E400 at line 1"},
                      BadEntryCase{"DigitsBeyondDouble", R"({"int": )" + kDigitsBeyondDouble + "}",
                                   "is beyond the range"}),
    [](const auto& info) { return info.param.name; });

// The escaped quote is the trap. A scan that took it for the end of the string would see the
// following -1e309 as a bare number and refuse a good file. The key 1e400 checks the same for
// names.
TEST(PrefsStore, NumbersBeyondADoubleInsideTextAreJustText) {
    TempDir dir;
    const std::string contents =
        R"({"version": 1, "values": {"USER_DATA": {"string": "1e309 \" -1e309"}, "1e400": {"int": 2}}})";
    WriteFile(dir.Path() / "prefs.json", contents);
    PrefsStore store(dir.Path());
    EXPECT_TRUE(store.MovedAsidePath().empty());
    EXPECT_EQ(store.GetString("USER_DATA"), "1e309 \" -1e309");
    EXPECT_EQ(store.GetInt("1e400"), 2);
}

TEST(PrefsStore, EachCorruptStartKeepsItsOwnCopy) {
    TempDir dir;
    WriteFile(dir.Path() / "prefs.json", "first");
    // The path is copied out of a store that lives for this statement alone, so no store is open
    // when the second bad file is written.
    fs::path a = PrefsStore(dir.Path()).MovedAsidePath();
    WriteFile(dir.Path() / "prefs.json", "second");
    fs::path b = PrefsStore(dir.Path()).MovedAsidePath();
    // The two starts follow each other at once, so the copy's name can't depend on enough time
    // having passed.
    ASSERT_NE(a, b);
    EXPECT_EQ(ReadFile(a), "first");
    EXPECT_EQ(ReadFile(b), "second");
    EXPECT_EQ(CorruptCopies(dir.Path()).size(), 2u);
}

// Ways a write can fail; each makes the directory or the disk refuse, then undoes it.
struct WriteFault {
    const char* name;
    std::function<bool(const fs::path& dir)> apply;  // false: not possible here (skip)
    // Must bring the directory and the process back to a working state, because the test reads
    // files right after it and later tests share the process.
    std::function<void(const fs::path& dir)> undo;
};

void PrintTo(const WriteFault& f, std::ostream* os) { *os << f.name; }

class PrefsStoreWriteFailure : public ::testing::TestWithParam<WriteFault> {};

TEST_P(PrefsStoreWriteFailure, IsReportedAndKeepsThePreviousFile) {
    ROOKMARCH_SKIP_WITHOUT_FS_REFUSALS();
    const WriteFault& fault = GetParam();
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    PrefsStore store(dir.Path());
    ASSERT_TRUE(store.SetInt("SOUND", 1));
    ASSERT_TRUE(store.SetString("USER_DATA", "saved"));
    // The last good content, which a failed save must leave byte for byte.
    const std::string before = ReadFile(file);

    if (!fault.apply(dir.Path())) GTEST_SKIP() << "cannot arrange this fault here";
    LogCapture log;
    // At 8192 bytes the value can't fit under the 1024-byte limit of the DiskFull case, so that
    // write is sure to be cut short.
    const bool saved = store.SetString("USER_DATA", std::string(8192, 'n'));
    // Undone before the checks, which need the directory back in order to read it.
    fault.undo(dir.Path());

    EXPECT_FALSE(saved);
    EXPECT_EQ(log.Count("not saved"), 1);
    EXPECT_EQ(ReadFile(file), before);
    // The session goes on with the new value; disk still has the old one.
    EXPECT_EQ(store.GetString("USER_DATA").size(), 8192u);
    PrefsStore reopened(dir.Path());
    // A refused save returns false yet keeps the value in memory, so the two stores disagree here
    // on purpose.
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
                       // Without write permission no file can be created or renamed in the
                       // directory, while the existing one can still be read.
                       fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
                       return true;
                   },
                   [](const fs::path& dir) { fs::permissions(dir, fs::perms::owner_all); }},
        // The data directory is gone (an unmounted drive): creating the temp file fails even for root.
        WriteFault{"DataDirectoryGone",
                   [](const fs::path& dir) {
                       // The directory is renamed, not deleted, so undo can bring it back with the
                       // saved file inside.
                       fs::rename(dir, dir.string() + ".away");
                       return true;
                   },
                   [](const fs::path& dir) { fs::rename(dir.string() + ".away", dir); }},
        // A file size limit stands in for a full disk: the write stops part way.
        WriteFault{"DiskFull",
                   [](const fs::path&) {
                       // Going over the limit raises this signal, whose default action ends the
                       // process. Ignored, it lets the write return an error that the store can
                       // report.
                       std::signal(SIGXFSZ, SIG_IGN);
                       rlimit limit{};
                       ::getrlimit(RLIMIT_FSIZE, &limit);
                       // Just the soft limit is lowered. The hard limit stays, so undo can raise
                       // the soft one again without privileges.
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

TEST(PrefsStore, AReadOnlyDataDirectoryRefusesTheSaveAndKeepsThePreviousFile) {
    ROOKMARCH_SKIP_WITHOUT_FS_REFUSALS();
    // The ReadOnlyDirectory case above for any user: the child cannot write the directory.
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    {
        PrefsStore store(dir.Path());
        ASSERT_TRUE(store.SetString("USER_DATA", "saved"));
    }
    const std::string before = ReadFile(file);
    // Others keep read and search rights, so the child can open the store and load the saved
    // value; it is the write that gets refused.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    // The lambda's checks run in the child, so they are gathered as text and judged here: an empty
    // report means that they held.
    const std::string report = RunUnprivileged([&] {
        ChildChecks check;
        PrefsStore store(dir.Path());
        // Created after the store, so that the count covers the save and not the opening.
        LogCapture log;
        check.Expect(!store.SetString("USER_DATA", "new"), "the save claims success");
        check.Expect(log.Count("not saved") == 1, "the failed save is not reported once");
        check.Expect(store.GetString("USER_DATA") == "new", "the change is not kept in memory");
        return check.Report();
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadFile(file), before);
    // A refused save must not leave a partial file behind either.
    EXPECT_TRUE(TempFiles(dir.Path()).empty());
}

TEST(PrefsStore, RefusesTextThatIsNotUtf8AndKeepsSaving) {
    TempDir dir;
    PrefsStore store(dir.Path());
    LogCapture log;
    // The byte 0xff never occurs in UTF-8. In the key below, 0xc3 starts a two-byte character but
    // a space follows it.
    EXPECT_FALSE(store.SetString("USER_DATA", "bad \xff byte"));
    EXPECT_FALSE(store.SetInt("bad \xc3 key", 1));
    // Unlike a save the disk refuses, refused text isn't kept in memory. If it were, the saves
    // that follow would have to deal with it too.
    EXPECT_FALSE(store.HasKey("USER_DATA"));
    EXPECT_EQ(log.Count("UTF-8"), 2);
    EXPECT_TRUE(store.SetInt("SOUND", 1));
    EXPECT_EQ(PrefsStore(dir.Path()).GetInt("SOUND"), 1);
}

TEST(PrefsStore, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
    ROOKMARCH_SKIP_WITHOUT_FS_REFUSALS();
    // A garbage prefs.json in a data directory the player may not write: it cannot be moved aside,
    // so the store must refuse to save rather than replace it.
    TempDir dir;
    WriteFile(dir.Path() / "prefs.json", "garbage");
    // Renaming needs write permission on the directory, not on the file, so taking that away is
    // what blocks the move.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const std::string report = RunUnprivileged([&] {
        ChildChecks check;
        LogCapture log;
        PrefsStore store(dir.Path());
        // The store has nothing loaded and could start afresh, but saving would destroy the one
        // copy of the player's file.
        check.Expect(!store.SetInt("SOUND", 1), "a save over the unmovable file was allowed");
        // At least once, not exactly: the test doesn't fix how often the message is repeated.
        check.Expect(log.Count("could not be moved aside") >= 1, "no message says the file could not be moved");
        return check.Report();
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadFile(dir.Path() / "prefs.json"), "garbage");
}

TEST(PrefsStore, AFileItMayNotReadIsLeftAloneAndNeverWrittenOver) {
    ROOKMARCH_SKIP_WITHOUT_FS_REFUSALS();
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    {
        PrefsStore store(dir.Path());
        // The file is valid. Being unable to read it says nothing about its content, so it must
        // not be treated like a damaged one.
        ASSERT_TRUE(store.SetString("USER_DATA", R"({"CurrentLevel":7})"));
    }
    const std::string before = ReadFile(file);
    // The directory is open to anyone, so only the file's own bits keep the store out.
    fs::permissions(dir.Path(), fs::perms::all);
    // Even its owner gets no access now, so the mode has to be restored before the parent compares
    // the content.
    fs::permissions(file, fs::perms::none);

    const std::string report = RunUnprivileged([&] {
        ChildChecks check;
        LogCapture log;
        PrefsStore store(dir.Path());
        check.Expect(store.MovedAsidePath().empty(), "the file was moved aside");
        // Known as soon as the store opens, before any change is made.
        check.Expect(!store.SavesToDisk(), "the store means to save over it");
        check.Expect(log.Count("cannot be read") == 1 && log.Count(std::strerror(EACCES)) == 1,
                     "no single message names the lack of permission");
        check.Expect(log.Count("corrupt") == 0, "the file was called corrupt");

        // The session goes on in memory; the first refused save says so, later ones stay quiet.
        check.Expect(!store.SetInt("SOUND", 0), "SetInt claims a save");
        check.Expect(!store.SetString("USER_DATA", "new"), "SetString claims a save");
        check.Expect(!store.DeleteKey("SOUND"), "DeleteKey claims a save");
        check.Expect(store.GetString("USER_DATA") == "new", "the change is not kept in memory");
        // Three changes were refused above, yet one message is expected for the whole session.
        check.Expect(log.Count("not saved") == 1, "refused saves logged " + std::to_string(log.Count("not saved")) +
                                                      " times, not once");
        return check.Report();
    });
    EXPECT_EQ(report, "");

    // Gives the parent back its access; the comparison below would otherwise fail to read the
    // file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(CorruptCopies(dir.Path()).empty());
    EXPECT_TRUE(TempFiles(dir.Path()).empty());
}

TEST(PrefsStore, AFailedDirectorySyncReportsTheChangeAsInPlace) {
    TempDir dir;
    PrefsStore store(dir.Path());
    ASSERT_TRUE(store.SetInt("SOUND", 1));
    // This fault strikes after the new file has taken its place: the content is there, but the
    // directory entry may not be on the disk yet. That is why the saves below count as successful,
    // unlike those under the crash fault.
    store.SetWriteFaultForTest(AtomicWriteFault::DirectorySyncFails);
    LogCapture log;
    EXPECT_TRUE(store.SetInt("SOUND", 0));
    EXPECT_TRUE(store.SetInt("VIBRATION", 0));
    EXPECT_EQ(log.Count("not saved"), 0);
    // Two saves meet the fault and one warning comes out, so it isn't repeated with each change.
    EXPECT_EQ(log.Count("may not survive a power cut"), 1);
    EXPECT_EQ(log.Count((dir.Path() / "prefs.json").string()), 1);

    PrefsStore reopened(dir.Path());
    EXPECT_EQ(reopened.GetInt("SOUND", 9), 0);
    EXPECT_EQ(reopened.GetInt("VIBRATION", 9), 0);
}

// Ways for prefs.json to be a link, each of which must behave like the plain file.
struct LinkCase {
    const char* name;
    // Makes `dir`/prefs.json a link to `target` (which holds the player's file).
    std::function<void(const fs::path& dir, const fs::path& target)> link;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class PrefsStoreLinked : public ::testing::TestWithParam<LinkCase> {};

TEST_P(PrefsStoreLinked, ReadsThroughTheLinkAndWritesOverTheFileItNames) {
    TempDir data;
    TempDir elsewhere;
    const fs::path target = elsewhere.Path() / "real.json";
    {
        // Lets a store write the file, then renames it, so the target has genuine content under a
        // name the store wouldn't look for.
        PrefsStore original(elsewhere.Path());
        ASSERT_TRUE(original.SetString("USER_DATA", R"({"CurrentLevel":7})"));
    }
    fs::rename(elsewhere.Path() / "prefs.json", target);
    GetParam().link(data.Path(), target);
    const fs::path file = data.Path() / "prefs.json";

    LogCapture log;
    {
        PrefsStore store(data.Path());
        EXPECT_TRUE(store.MovedAsidePath().empty());
        EXPECT_EQ(store.GetString("USER_DATA"), R"({"CurrentLevel":7})");
        EXPECT_TRUE(store.SetInt("SOUND", 0));
    }
    // Working through a link is ordinary use, so neither opening nor saving may log anything.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    // Renaming a new file onto prefs.json itself would have replaced the link and left the target
    // with its old content.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(nlohmann::json::parse(ReadFile(target))["values"]["SOUND"]["int"], 0);
    EXPECT_TRUE(CorruptCopies(data.Path()).empty());
    EXPECT_TRUE(TempFiles(data.Path()).empty());
    // Leftovers are looked for in both directories, under the link's name in one and the target's
    // in the other.
    EXPECT_TRUE(TempFiles(elsewhere.Path(), "real.json").empty());

    PrefsStore reopened(data.Path());
    EXPECT_EQ(reopened.GetInt("SOUND", 1), 0);
    EXPECT_EQ(reopened.GetString("USER_DATA"), R"({"CurrentLevel":7})");
}

INSTANTIATE_TEST_SUITE_P(
    Links, PrefsStoreLinked,
    ::testing::Values(LinkCase{"Absolute", [](const fs::path& dir, const fs::path& target) {
                                   fs::create_symlink(target, dir / "prefs.json");
                               }},
                      LinkCase{"Relative", [](const fs::path& dir, const fs::path& target) {
                                   // A relative link is resolved from the directory that holds it,
                                   // not from the working directory, so the path is computed from
                                   // there.
                                   fs::create_symlink(fs::relative(target, dir), dir / "prefs.json");
                               }},
                      LinkCase{"LinkToALink", [](const fs::path& dir, const fs::path& target) {
                                   // Two hops: following the link just once would end at
                                   // middle.json, which is itself a link.
                                   fs::create_symlink(target, dir / "middle.json");
                                   fs::create_symlink("middle.json", dir / "prefs.json");
                               }}),
    [](const auto& info) { return info.param.name; });

TEST(PrefsStore, ALinkToNothingYetIsWrittenThrough) {
    TempDir data;
    TempDir elsewhere;
    const fs::path target = elsewhere.Path() / "real.json";
    // A link can be created before its target exists, so this one points at a file that the first
    // save has to make.
    fs::create_symlink(target, data.Path() / "prefs.json");
    LogCapture log;
    PrefsStore store(data.Path());
    // The opening must mention the missing target once, so a mistyped link doesn't pass unnoticed.
    EXPECT_EQ(log.Count(target.string()), 1);
    EXPECT_TRUE(store.SetInt("SOUND", 0));
    EXPECT_TRUE(fs::is_symlink(data.Path() / "prefs.json"));
    EXPECT_EQ(nlohmann::json::parse(ReadFile(target))["values"]["SOUND"]["int"], 0);
}

TEST(PrefsStore, ABadFileBehindALinkIsCopiedAsideAndTheLinkStays) {
    const std::string bad = R"({"version": 1, "values": {"SOUND": {"int": 1e309}, "USER_DATA": {"string": "kept"}}})";
    // Garbage loses all values, while the second text loses SOUND alone and keeps USER_DATA. Both
    // have to leave the link in place.
    for (const std::string& contents : {std::string("garbage"), bad}) {
        SCOPED_TRACE(contents);
        TempDir data;
        TempDir elsewhere;
        const fs::path target = elsewhere.Path() / "real.json";
        WriteFile(target, contents);
        fs::create_symlink(target, data.Path() / "prefs.json");

        PrefsStore store(data.Path());
        const fs::path aside = store.MovedAsidePath();
        ASSERT_FALSE(aside.empty());
        // The copy goes beside the link, in the data directory, and not beside the file the link
        // names.
        EXPECT_EQ(aside.parent_path(), data.Path());
        EXPECT_EQ(ReadFile(aside), contents);
        EXPECT_TRUE(fs::is_symlink(data.Path() / "prefs.json"));
        EXPECT_EQ(store.GetString("USER_DATA"), contents == bad ? "kept" : "");

        // The file behind the link holds what was read, so the next start is clean.
        PrefsStore reopened(data.Path());
        EXPECT_TRUE(reopened.MovedAsidePath().empty());
        EXPECT_EQ(reopened.GetString("USER_DATA"), store.GetString("USER_DATA"));
        // The count stays at one because opening the first store had already put readable content
        // behind the link.
        EXPECT_EQ(CorruptCopies(data.Path()).size(), 1u);
    }
}

TEST(PrefsStore, ALeftoverTempLinkIsNeverWrittenThrough) {
    // A "prefs.json.tmp" link (left by anyone) must not redirect the write nor become prefs.json.
    TempDir data;
    TempDir elsewhere;
    const fs::path victim = elsewhere.Path() / "victim.txt";
    WriteFile(victim, "not yours");
    // Planted under the plain temporary name, so a save that opened that name for writing would
    // end up in the victim file.
    fs::create_symlink(victim, data.Path() / "prefs.json.tmp");
    {
        PrefsStore store(data.Path());
        ASSERT_TRUE(store.SetInt("SOUND", 0));
        // The second save runs with a prefs.json already in place, so both creating and replacing
        // the file are covered.
        ASSERT_TRUE(store.SetInt("VIBRATION", 0));
    }
    EXPECT_EQ(ReadFile(victim), "not yours");
    // Had the planted link been renamed into place, prefs.json would now be a link to the victim.
    EXPECT_FALSE(fs::is_symlink(data.Path() / "prefs.json"));
    EXPECT_EQ(PrefsStore(data.Path()).GetInt("VIBRATION", 1), 0);
    // Not ours, so it is left where it is.
    EXPECT_TRUE(fs::is_symlink(data.Path() / "prefs.json.tmp"));
    // Checked again because a further store was opened in between, and its clean-up must not reach
    // through the link.
    EXPECT_EQ(ReadFile(victim), "not yours");
}

TEST(Prefs, ProcessWideStoreIsMemoryOnlyUntilOpened) {
    TempDir dir;
    // The store is shared by the whole process, so it is reset first in case something else has
    // left it open or filled.
    engine::Prefs::Reset();
    EXPECT_FALSE(engine::Prefs::Instance().IsPersistent());
    EXPECT_TRUE(engine::Prefs::Instance().SetInt("SOUND", 1));
    EXPECT_EQ(engine::Prefs::Instance().GetInt("SOUND"), 1);

    engine::Prefs::Open(dir.Path());
    // Values set before opening are dropped, not carried over into the file.
    EXPECT_FALSE(engine::Prefs::Instance().HasKey("SOUND"));
    EXPECT_TRUE(engine::Prefs::Instance().SetInt("VIBRATION", 0));
    // Read through a separate store, with a default other than 0, to show that the value was
    // written to the disk.
    EXPECT_EQ(PrefsStore(dir.Path()).GetInt("VIBRATION", 5), 0);
    // Lets go of the directory before it goes out of scope, so the shared store doesn't keep
    // pointing at it.
    engine::Prefs::Reset();
    EXPECT_FALSE(fs::exists(dir.Path() / "prefs.json.tmp"));
}

}  // namespace
