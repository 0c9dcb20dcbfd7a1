/*
 * Follows the level tables from JSON text to the values the data manager hands out. Text is read
 * into rows, and the rows are then flattened into module lists, grouped by level or checked
 * against the number of templates. The DataTest cases take the same path through Make, which wakes
 * a manager on table files; a player record has to be in the prefs before that call. A bad table
 * must name its file and place, and it must leave the stored record untouched.
 */
#include "DataTestFixture.h"

#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "game/data/LevelTables.h"
#include "game/data/UserDataJson.h"

using namespace rookmarch::managers;

namespace {
// Runs both steps, reading and flattening, so the result has one inner list per table row.
std::vector<std::vector<int>> Modules(const std::string& text) { return ModuleLists(ReadLevelTable(text, "t.json")); }
}  // namespace

// Zero is a real module id and stays; only null and negative values drop out, so 3, -4, 1 becomes
// {3, 1}. A row with nothing left still yields an empty list, which keeps list index and row index
// the same.
TEST(LevelTables, ModuleListsSkipNegativeAndNullValuesAndKeepOrder) {
    EXPECT_EQ(Modules(R"([{"Level":1,"Module_1":2,"Module_2":0,"Module_3":5}])"),
              (std::vector<std::vector<int>>{{2, 0, 5}}));
    EXPECT_EQ(Modules(R"([{"Module_1":7,"Module_2":null,"Module_3":4}])"), (std::vector<std::vector<int>>{{7, 4}}));
    EXPECT_EQ(Modules(R"([{"Module_1":-1,"Module_2":-1,"Module_3":-1,"Module_4":-1,"Module_5":-1,"Module_6":-1,
                           "Module_7":-1,"Module_8":-1}])"),
              (std::vector<std::vector<int>>{{}}));
    EXPECT_EQ(Modules(R"([{"Module_1":3,"Module_2":-4,"Module_8":1},{"Module_5":6}])"),
              (std::vector<std::vector<int>>{{3, 1}, {6}}));
}

TEST(LevelTables, RowsStartAtMinusOneAndKeepUnusedMembers) {
    const auto rows = ReadLevelTable(R"([{"Level":42,"Enemy_count":9,"Module_1":null}])", "t.json");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Level, 42);
    EXPECT_EQ(rows[0].Enemy_count, 9);
    // An explicit null and an absent member both end up as -1, so later code needs just one test
    // for "no module here".
    EXPECT_EQ(rows[0].Module_1, -1);
    EXPECT_EQ(rows[0].Module_8, -1);

    const auto boss = ReadLevelBossTable(R"([{"level":2,"sum_crept":6}])", "b.json");
    EXPECT_EQ(boss[0].level, 2);
    EXPECT_EQ(boss[0].sum_crept, 6);
    EXPECT_EQ(boss[0].id_boss, -1);
    EXPECT_EQ(boss[0].level_boss, -1);
}

// The two rows of level 3 are apart in the file but land in one group, keyed by the level value
// and not by row position. Their order matters because the manager uses the first row of a group.
TEST(LevelTables, BossRowsGroupByLevelInFileOrder) {
    const auto rows = ReadLevelBossTable(
        R"([{"level":3,"sum_crept":1},{"level":0,"sum_crept":2},{"level":3,"sum_crept":3}])", "b.json");
    const auto groups = GroupByLevel(rows);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups.at(3).size(), 2u);
    EXPECT_EQ(groups.at(3)[0].sum_crept, 1);
    EXPECT_EQ(groups.at(3)[1].sum_crept, 3);
}

TEST(LevelTables, UnknownMemberIsIgnoredWithOneWarning) {
    engine::LogCapture log;
    const auto rows = ReadLevelTable(R"([{"Modul_2":3,"Module_1":1},{"Modul_2":4}])", "t.json");
    EXPECT_EQ(ModuleLists(rows), (std::vector<std::vector<int>>{{1}, {}}));
    // Both rows carry the unknown name, yet it is reported once, so a misspelt column in a long
    // table does not flood the log.
    EXPECT_EQ(log.Count("Modul_2"), 1);
}

TEST(LevelTables, BadTextsNameTheFileAndThePlace) {
    struct Case { std::string text, place, problem; };
    // The place grows with the depth of the error: empty for the whole text, [1] for a row,
    // [1].Module_2 for a member. A fraction is refused, not rounded, and 99999999999 is refused
    // because it does not fit a 32-bit int.
    const Case cases[] = {
        {R"({"Level":1})", "", "expected an array of row objects"},
        {R"([{"Level":1},[1,0]])", "[1]", "expected a row object"},
        {R"([{"Level":1},{"Module_2":"3"}])", "[1].Module_2", "expected an integer or null, found string \"3\""},
        {R"([{"Module_1":2.5}])", "[0].Module_1", "expected an integer or null, found number 2.5"},
        {R"([{"Module_1":true}])", "[0].Module_1", "found boolean"},
        {R"([{"Module_1":99999999999}])", "[0].Module_1", "expected an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReadLevelTable(c.text, "tables/x.json");
            ADD_FAILURE() << "no error";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(e.file(), "tables/x.json");
            EXPECT_EQ(e.place(), c.place);
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
        }
    }
}

TEST(LevelTables, ModuleIdsAreCheckedAgainstTheTrackLists) {
    // Four modules, two castles: the last module of a row is its castle.
    const auto rows = ReadLevelTable(R"([{"Module_1":3,"Module_2":1},{"Module_1":0,"Module_3":2,"Module_4":1}])", "t.json");
    // In the first row 3 is checked against the four modules and 1 against the two castles. In the
    // second, 0 and 2 are modules and 1 is the castle; the gap at Module_2 changes nothing.
    EXPECT_NO_THROW(CheckLevelTable(rows, 4, 2, "t.json"));

    struct Case { std::string text, place, problem; };
    // Id 4 fails because modules run from 0 to 3. Id 2 would pass as a module, but as the last one
    // in its row it is a castle, and those stop at 1. The place names the table column, Module_5,
    // although it is only the third module in that row.
    const Case cases[] = {
        {R"([{"Module_1":0,"Module_2":1},{"Module_1":4,"Module_2":0}])", "[1].Module_1",
         "module id 4 is outside modules of gameConfig.json (4 templates)"},
        {R"([{"Module_1":0,"Module_2":1},{"Module_1":0,"Module_3":0,"Module_5":2}])", "[1].Module_5",
         "module id 2 is outside moduleCastles of gameConfig.json (2 templates)"},
        {R"([{"Module_1":0,"Module_2":1},{"Module_1":-1,"Enemy_count":5}])", "[1]", "at least one module"},
        {R"([{"Module_1":3,"Module_2":1},{"Module_8":0}])", "[1]", ""},  // a castle alone is a level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto bad = ReadLevelTable(c.text, "t.json");
        // An empty problem marks a table that must pass. It needs its own branch, because
        // searching for an empty string succeeds in any message.
        if (c.problem.empty()) {
            EXPECT_NO_THROW(CheckLevelTable(bad, 4, 2, "tables/levels.json"));
            continue;
        }
        try {
            CheckLevelTable(bad, 4, 2, "tables/levels.json");
            ADD_FAILURE() << "no error";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(e.file(), "tables/levels.json");
            EXPECT_EQ(e.place(), c.place);
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
        }
    }
}

TEST(LevelTables, SyntaxErrorNamesLineAndColumn) {
    try {
        // The comma is missing after the second Level value, on the third line of the text. The
        // column is only bounded from below, so the test does not depend on the exact character
        // the parser points at.
        ReadLevelTable("[\n {\"Level\": 1},\n {\"Level\": 2 \"Module_1\": 0}\n]", "tables/x.json");
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.file(), "tables/x.json");
        EXPECT_EQ(e.line(), 3);
        EXPECT_GT(e.column(), 1);
    }
}

TEST_F(DataTest, WakeReadsBothTables) {
    DataManager* dm = Make();
    EXPECT_EQ(dm->rawLevels().size(), 10u);
    EXPECT_EQ(dm->levelConfigs().size(), 10u);
    // Eleven boss rows make ten groups because level 3 has two of them.
    EXPECT_EQ(dm->rawLevelBoss().size(), 11u);
    EXPECT_EQ(dm->levelBossConfigs().size(), 10u);
    EXPECT_EQ(dm->levelBossConfigs().at(3).size(), 2u);
    EXPECT_EQ(dm->GetCurrentLevelConfig(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(dm->GetCurrentRawLevelConfig().Level, 1);
}

TEST_F(DataTest, CurrentLevelSelectsItsRowsAndAShorterTableClampsToTheLast) {
    struct Case { int level, row; };
    // CurrentLevel and the boss rows count from 0, while the Level column counts from 1, hence row
    // + 1 below. With ten rows, a record at level 12 gets row 9.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{9, 9}, Case{12, 9}}) {
        SCOPED_TRACE(c.level);
        UserData u;
        u.CurrentLevel = c.level;
        Prefs().SetString("USER_DATA", UserDataToJson(u));
        DataManager* dm = Make();
        EXPECT_EQ(dm->GetCurrentRawLevelConfig().Level, c.row + 1);
        EXPECT_EQ(dm->GetCurrentLevelConfig(), dm->levelConfigs()[static_cast<size_t>(c.row)]);
        EXPECT_EQ(dm->GetCurrentLevelBossConfig().front().level, c.row);
    }
}

TEST_F(DataTest, TwoBossRowsForALevelOnlyTheFirstIsUsed) {
    UserData u;
    u.CurrentLevel = 3;
    Prefs().SetString("USER_DATA", UserDataToJson(u));
    DataManager* dm = Make();
    EXPECT_EQ(dm->GetCurrentLevelBossConfig()[0].level_crept, 3);
    // The fresh record holds no enemy count, so the number is taken from the table, and from the
    // first of the two rows.
    EXPECT_EQ(dm->GetCurrentEnemiesCount(), 13);
}

TEST_F(DataTest, LevelWithoutBossRowsFailsNamingTheLevelWhenAskedFor) {
    UserData u;
    u.CurrentLevel = 2;
    Prefs().SetString("USER_DATA", UserDataToJson(u));
    DataManager* dm = Make(kLevels, "tables/levels_boss_gap.json");
    ASSERT_EQ(DataManager::Instance.Get(), dm);  // the wake itself is fine
    try {
        dm->GetCurrentLevelBossConfig();
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.file(), "tables/levels_boss_gap.json");
        EXPECT_NE(e.problem().find("level 2 has no boss rows"), std::string::npos) << e.what();
    }
    // The failed call must leave the count at 0, which means "not taken from the table yet"; any
    // other value would be handed out as a real garrison next time.
    EXPECT_THROW(dm->GetCurrentEnemiesCount(), engine::DataError);
    EXPECT_EQ(dm->userData().CurrentCountEnemies, 0);
}

TEST_F(DataTest, BadTableFailsTheWakeWithFileAndPlaceAndLeavesTheRecordAlone) {
    struct Case { std::string levels, boss, needle; };
    const Case cases[] = {
        {"tables/not_array.json", kBoss, "tables/not_array.json: expected an array"},
        {"tables/row_not_object.json", kBoss, "tables/row_not_object.json: at [1]: expected a row object"},
        {"tables/string_value.json", kBoss, "tables/string_value.json: at [1].Module_2: expected an integer"},
        {kLevels, "tables/float_value.json", "tables/float_value.json: at [0].sum_crept: expected an integer"},
        {"tables/broken.json", kBoss, "tables/broken.json:3:"},
        {"tables/huge_number.json", kBoss,
         "tables/huge_number.json:3:43: at [1].Module_2: the number 1e309 is beyond the range of a double"},
        {"tables/empty.json", kBoss, "tables/empty.json: the level table has no rows"},
        {"tables/missing.json", kBoss, "tables/missing.json"},
        // A later level than the record's: the start refuses, not that level when it comes.
        {"tables/module_outside.json", kBoss,
         "tables/module_outside.json: at [7].Module_2: module id 3 is outside modules of gameConfig.json (3 templates)"},
    };
    // Level 4 and 777 gold differ from the first-run values, so a fresh record written over this
    // one would show.
    UserData u;
    u.CurrentLevel = 4;
    u.Gold = 777;
    const std::string text = UserDataToJson(u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels + " " + c.boss);
        Prefs().SetString("USER_DATA", text);
        engine::LogCapture log;
        // The error does not leave Make. A failed wake shows in two ways: no manager is
        // registered, and the log has one line with the file and place.
        Make(c.levels, c.boss);
        EXPECT_FALSE(DataManager::Instance);
        EXPECT_EQ(log.Count(c.needle), 1) << (log.Lines().empty() ? "" : log.Lines()[0]);
        EXPECT_EQ(Stored(), text);
        // The fault lies in the table, so the record must not be set aside as corrupt either.
        EXPECT_FALSE(Prefs().HasKey("USER_DATA_CORRUPT"));
    }
}
