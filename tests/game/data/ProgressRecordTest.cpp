/*
 * Covers the player's record from load to save. The manager reads it from the prefs when it wakes,
 * falls back to first-run values where it must, and writes it back as JSON when one of its methods
 * changes something. Tests look at both userData() and Stored(), since the two can differ: writing
 * through userData() changes memory only. Text that cannot be used in full is copied to a separate
 * key before a save can overwrite it. Sound and vibration have keys of their own, outside the
 * record.
 */
#include "DataTestFixture.h"
#include "tests/support/ProcessId.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/data/UserDataJson.h"

#include <unistd.h>

#include <filesystem>
#include <type_traits>

using rookmarch::managers::DataManager;
using rookmarch::managers::UserData;

namespace {
// Member names are part of the stored format. Renaming one would make existing records lose that
// value, because a member missing from the text falls back to its first-run value.
constexpr const char* kFirstRunText =
    "{\"CurrentLevel\":0,\"CurrentKeys\":0,\"Gold\":100,\"Attack\":0,\"Defend\":0,\"GoldIncrease\":0,"
    "\"AdRemoved\":false,\"GoldRequired\":150,\"AttackRequired\":150,\"DefendRequired\":150,"
    "\"CurrentBonusLevel\":-1,\"CurrentCountEnemies\":0,\"CurrentBossArmor\":0,\"SwordIndex\":-1,"
    "\"ShieldIndex\":-1,\"HatIndex\":-1,\"tut\":true}";
}

TEST_F(DataTest, WakeRegistersTheFirstManagerKeepsItAcrossScenesAndAsksFor60Fps) {
    DataManager* first = Make();
    EXPECT_EQ(DataManager::Instance.Get(), first);
    EXPECT_EQ(first->gameObject()->scene(), &engine::Engine::Get().scenes().persistent());
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);

    DataManager* second = Make();
    EXPECT_EQ(DataManager::Instance.Get(), first);
    EXPECT_EQ(second->rawLevels().size(), 10u);  // works on its own copy all the same
}

// Callers name the record and the rows through the manager, as DataManager::UserData.
TEST(DataManagerTypes, RecordAndRowsAreReachedThroughTheManager) {
    static_assert(std::is_same_v<DataManager::UserData, UserData>);
    static_assert(std::is_same_v<DataManager::RuntimeData, rookmarch::managers::RuntimeData>);
    static_assert(std::is_same_v<DataManager::LevelConfig, rookmarch::managers::LevelConfig>);
    static_assert(std::is_same_v<DataManager::LevelBossConfig, rookmarch::managers::LevelBossConfig>);
    // A const object without an initializer compiles only if its type supplies the defaults, so
    // these two declarations already check part of the rule.
    const DataManager::LevelConfig row;
    const DataManager::LevelBossConfig boss;
    EXPECT_EQ(row.Module_8, -1);
    EXPECT_EQ(boss.sum_crept, -1);
    EXPECT_EQ(DataManager::RuntimeData{}.timeLose, 0.0f);
}

TEST_F(DataTest, FirstRunValuesAndNothingStoredUntilTheFirstChange) {
    DataManager* dm = Make();
    EXPECT_EQ(dm->userData(), UserData{});
    EXPECT_EQ(dm->userData().Gold, 100);
    EXPECT_EQ(dm->userData().CurrentBonusLevel, -1);
    EXPECT_TRUE(dm->userData().tut);
    EXPECT_TRUE(dm->IsOnSound());
    EXPECT_TRUE(dm->IsOnVibration());
    // Waking only reads. The missing SOUND key counts as on and is not filled in.
    EXPECT_FALSE(Prefs().HasKey("USER_DATA"));
    EXPECT_FALSE(Prefs().HasKey("SOUND"));
}

TEST_F(DataTest, FirstRunRecordStoredTextIsExact) {
    DataManager* dm = Make();
    dm->SetCurrentBossArmor(0);  // a change that leaves every value as it was
    EXPECT_EQ(Stored(), kFirstRunText);

    dm->AddGold(50);
    std::string expected = kFirstRunText;
    // The quotes and colon in the search keep it from matching GoldIncrease or GoldRequired; the
    // 10 is the length of "Gold":100 with its quotes.
    expected.replace(expected.find("\"Gold\":100"), 10, "\"Gold\":150");
    EXPECT_EQ(Stored(), expected);
}

TEST_F(DataTest, StoredRecordIsLoadedAtTheNextStart) {
    // Each value set here differs from its first-run value, so a member skipped by the save or the
    // load would show.
    UserData u;
    u.CurrentLevel = 5;
    u.Gold = 1234;
    u.SwordIndex = 2;
    u.AdRemoved = true;
    u.tut = false;
    Prefs().SetString("USER_DATA", rookmarch::managers::UserDataToJson(u));
    DataManager* dm = Make();
    EXPECT_EQ(dm->userData(), u);
}

TEST_F(DataTest, OlderTextKeepsFirstRunValuesForMissingMembersAndIgnoresUnknownOnes) {
    Prefs().SetString("USER_DATA", "{\"CurrentLevel\":4,\"Gold\":900,\"Skin\":3}");
    engine::LogCapture log;
    DataManager* dm = Make();
    UserData expected;
    expected.CurrentLevel = 4;
    expected.Gold = 900;
    EXPECT_EQ(dm->userData(), expected);
    // Missing and unknown members are normal in an older record, so they cause neither a warning
    // nor a copy set aside.
    EXPECT_EQ(log.Count("USER_DATA"), 0);
    EXPECT_FALSE(Prefs().HasKey("USER_DATA_CORRUPT"));
}

TEST_F(DataTest, UnreadableRecordStartsAfreshKeepsTheTextAsideAndWarnsOnce) {
    // The text breaks off after Gold. Although CurrentLevel is complete, nothing is rescued from
    // text that does not parse, and the whole record starts from first-run values.
    const std::string bad = "{\"CurrentLevel\":7,\"Gold\":";
    Prefs().SetString("USER_DATA", bad);
    engine::LogCapture log;
    DataManager* dm = Make();
    EXPECT_EQ(dm->userData(), UserData{});
    EXPECT_EQ(Prefs().GetString("USER_DATA_CORRUPT"), bad);
    EXPECT_EQ(Stored(), bad);  // nothing replaced before the first change
    EXPECT_EQ(log.Count("USER_DATA_CORRUPT"), 1);
    ASSERT_EQ(log.Lines().size(), 1u);

    dm->AddGold(1);
    EXPECT_EQ(Prefs().GetString("USER_DATA_CORRUPT"), bad);  // still kept after the save
}

TEST_F(DataTest, KeptTextsAreNeverReplacedNorDuplicated) {
    Prefs().SetString("USER_DATA_CORRUPT", "older bad text");
    // This is valid JSON but not an object, so it counts as unreadable. The first key is taken by
    // a different text, so this one goes to the next number.
    Prefs().SetString("USER_DATA", "[1,2,3]");
    Make();
    EXPECT_EQ(Prefs().GetString("USER_DATA_CORRUPT"), "older bad text");
    EXPECT_EQ(Prefs().GetString("USER_DATA_CORRUPT_2"), "[1,2,3]");

    // The same bad record met again at the next start is not stored twice.
    Make();
    // Nothing was saved in between, so USER_DATA still holds the same text; it is found under _2
    // and needs no third key.
    EXPECT_FALSE(Prefs().HasKey("USER_DATA_CORRUPT_3"));
}

TEST_F(DataTest, MemberOfTheWrongTypeStartsAfreshAloneAndTheTextIsKept) {
    const std::string text = "{\"CurrentLevel\":6,\"Gold\":\"lots\",\"tut\":false}";
    Prefs().SetString("USER_DATA", text);
    engine::LogCapture log;
    DataManager* dm = Make();
    // Unlike broken JSON, one bad member costs only its own value: Gold returns to 100 while the
    // level and tut survive. The full text is still kept, since the next save would drop "lots".
    EXPECT_EQ(dm->userData().CurrentLevel, 6);
    EXPECT_EQ(dm->userData().Gold, 100);
    EXPECT_FALSE(dm->userData().tut);
    EXPECT_EQ(Prefs().GetString("USER_DATA_CORRUPT"), text);
    EXPECT_EQ(log.Count("\"Gold\""), 1);
}

TEST_F(DataTest, AddGoldNotifiesEverySubscriberWithTheNewBalanceThenSaves) {
    DataManager* dm = Make();
    std::vector<std::string> calls;
    // The "s" is added once a record exists in the prefs. Its absence from "a550" shows that
    // listeners run before the first save; "a-50s" has it because that first save has happened by
    // then.
    dm->UpdateGoldCallback.AddListener([&](int g) { calls.push_back("a" + std::to_string(g) + (Prefs().HasKey("USER_DATA") ? "s" : "")); });
    const int h = dm->UpdateGoldCallback.AddListener([&](int g) { calls.push_back("b" + std::to_string(g)); });
    dm->AddGold(450);
    EXPECT_EQ(calls, (std::vector<std::string>{"a550", "b550"}));
    EXPECT_NE(Stored().find("\"Gold\":550"), std::string::npos);

    dm->UpdateGoldCallback.RemoveListener(h);
    dm->AddGold(-600);  // payments are not clamped
    EXPECT_EQ(calls.back(), "a-50s");
    EXPECT_EQ(dm->userData().Gold, -50);
}

TEST_F(DataTest, TryUpLevelWalksTheTableWithABonusAfterLevels258) {
    DataManager* dm = Make();
    std::vector<std::string> seen;
    for (int i = 0; i < 14; ++i) {
        dm->TryUpLevel();
        seen.push_back(std::to_string(dm->userData().CurrentLevel) + "/" + std::to_string(dm->userData().CurrentBonusLevel));
    }
    // Each bonus level is won once; the last row (9) stays for ever.
    EXPECT_EQ(seen, (std::vector<std::string>{"1/-1", "2/-1", "3/0", "3/-1", "4/-1", "5/-1", "6/0", "6/-1", "7/-1",
                                              "8/-1", "9/0", "9/-1", "9/-1", "9/-1"}));
    // The property is sent when the level number moves, so clearing a bonus adds no line.
    EXPECT_EQ(analytics->lines,
              (std::vector<std::string>{"property level_map=1", "property level_map=2", "property level_map=3",
                                        "property level_map=4", "property level_map=5", "property level_map=6",
                                        "property level_map=7", "property level_map=8", "property level_map=9"}));
}

TEST_F(DataTest, TryUpLevelOnTheLastLevelChangesSavesAndLogsNothing) {
    UserData u;
    u.CurrentLevel = 9;
    const std::string text = rookmarch::managers::UserDataToJson(u);
    Prefs().SetString("USER_DATA", text);
    DataManager* dm = Make();
    // The key is removed after the load, so any save by TryUpLevel would bring it back and be
    // noticed.
    Prefs().DeleteKey("USER_DATA");
    dm->TryUpLevel();
    EXPECT_EQ(dm->userData(), u);
    EXPECT_FALSE(Prefs().HasKey("USER_DATA"));
    EXPECT_TRUE(analytics->lines.empty());
}

TEST_F(DataTest, TryUpLevelWithARecordPastTheEndOfAShorterTableStays) {
    UserData u;
    u.CurrentLevel = 12;
    Prefs().SetString("USER_DATA", rookmarch::managers::UserDataToJson(u));
    DataManager* dm = Make();
    dm->TryUpLevel();
    // Lookups clamp to the last row, but the record itself keeps its 12, so progress is not lost
    // to a shorter table.
    EXPECT_EQ(dm->userData().CurrentLevel, 12);
    EXPECT_EQ(dm->userData().CurrentBonusLevel, -1);
}

TEST_F(DataTest, TryUpLevelSavesEachAdvance) {
    DataManager* dm = Make();
    dm->TryUpLevel();
    dm->TryUpLevel();
    dm->TryUpLevel();
    EXPECT_NE(Stored().find("\"CurrentLevel\":3"), std::string::npos);
    EXPECT_NE(Stored().find("\"CurrentBonusLevel\":0"), std::string::npos);
}

TEST_F(DataTest, GarrisonCarryOver) {
    DataManager* dm = Make();
    // This writes to memory without saving, which is why the key is still absent after the read
    // below.
    dm->userData().CurrentCountEnemies = 4;
    EXPECT_EQ(dm->GetCurrentEnemiesCount(), 4);
    EXPECT_FALSE(Prefs().HasKey("USER_DATA"));  // read, not changed

    dm->userData().CurrentCountEnemies = 0;
    // A count of 0 means there is no garrison to carry over, so the table's number is taken and
    // saved at once.
    EXPECT_EQ(dm->GetCurrentEnemiesCount(), 12);  // sum_crept of level 0
    EXPECT_NE(Stored().find("\"CurrentCountEnemies\":12"), std::string::npos);

    // Losses beyond the garrison are clamped to 0, and so the next request fills it up from the
    // table again.
    dm->SetCurrentEnemiesCount(-3);
    EXPECT_EQ(dm->userData().CurrentCountEnemies, 0);
    EXPECT_NE(Stored().find("\"CurrentCountEnemies\":0"), std::string::npos);
    dm->SetCurrentEnemiesCount(5);
    EXPECT_EQ(dm->GetCurrentEnemiesCount(), 5);
}

TEST_F(DataTest, BossArmorCarryOver) {
    DataManager* dm = Make();
    // The argument is the full armor, used only while the stored value is 0. It is saved on that
    // first call, so after a drop to 120 the same argument no longer matters.
    EXPECT_EQ(dm->GetCurrentBossArmor(310), 310);
    EXPECT_NE(Stored().find("\"CurrentBossArmor\":310"), std::string::npos);
    dm->SetCurrentBossArmor(120);
    EXPECT_EQ(dm->GetCurrentBossArmor(310), 120);
    dm->SetCurrentBossArmor(-10);
    EXPECT_EQ(dm->userData().CurrentBossArmor, 0);
    EXPECT_NE(Stored().find("\"CurrentBossArmor\":0"), std::string::npos);
    EXPECT_EQ(dm->GetCurrentBossArmor(305), 305);  // a killed boss: full armor next time
}

TEST_F(DataTest, SettingsFlags) {
    DataManager* dm = Make();
    dm->TurnSound();
    EXPECT_EQ(Prefs().GetInt("SOUND", -1), 0);
    EXPECT_FALSE(dm->IsOnSound());
    dm->TurnSound();
    EXPECT_EQ(Prefs().GetInt("SOUND", -1), 1);
    EXPECT_TRUE(dm->IsOnSound());

    // A value that is neither 0 nor 1 reads as off, so the switch must turn it to 1; plain
    // arithmetic such as 1 - 5 would leave it broken.
    Prefs().SetInt("SOUND", 5);
    EXPECT_FALSE(dm->IsOnSound());
    dm->TurnSound();
    EXPECT_EQ(Prefs().GetInt("SOUND", -1), 1);

    dm->TurnVibration();
    EXPECT_EQ(Prefs().GetInt("VIBRATION", -1), 0);
    EXPECT_FALSE(dm->IsOnVibration());
    EXPECT_TRUE(dm->IsOnSound());
    EXPECT_FALSE(Prefs().HasKey("USER_DATA"));
}

TEST_F(DataTest, RuntimeDataStartsZeroedAndRefeshClearsIt) {
    DataManager* dm = Make();
    EXPECT_EQ(dm->runtimeData().timeLose, 0.0f);
    dm->runtimeData().timeLose = 23.5f;
    // Two separate entries are set so that clearing just the start of the array would not pass.
    dm->runtimeData().point[1] = 1;
    dm->runtimeData().point[3] = 1;
    dm->runtimeData().Refesh();
    EXPECT_EQ(dm->runtimeData().timeLose, 0.0f);
    for (int p : dm->runtimeData().point) EXPECT_EQ(p, 0);
}

// Through the real file store: the record written by one app run is the one the next run reads.
TEST_F(DataTest, RecordSurvivesAnAppRestartThroughThePrefsFile) {
    namespace fs = std::filesystem;
    // The process id gives each test process its own directory, so parallel runs do not delete
    // each other's files.
    const fs::path dir = fs::temp_directory_path() / ("rookmarch_data_restart_" + std::to_string(support::ProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Prefs::Open(dir);
    DataManager* dm = Make();
    dm->AddGold(400);
    dm->TryUpLevel();
    const UserData saved = dm->userData();

    engine::Prefs::Open(dir);  // the next start reads the file afresh
    // The first manager is still the registered one, so the test must use the manager returned by
    // Make, which loaded its record from the reopened store.
    EXPECT_EQ(Make()->userData(), saved);
    engine::Prefs::Reset();
    fs::remove_all(dir);
}
