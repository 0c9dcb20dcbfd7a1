#include "DataTestFixture.h"
#include "tests/support/ProcessId.h"

#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsFormat.h"
#include "engine/prefs/PrefsStore.h"
#include "game/data/UserDataJson.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

using rookmarch::managers::DataManager;
using rookmarch::managers::UserData;
using rookmarch::managers::UserDataToJson;

namespace {
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// The stored text of `u` with one member's value replaced by `value` as written.
std::string WithMember(const UserData& u, const std::string& name, const std::string& value) {
    std::string text = UserDataToJson(u);
    const std::string key = "\"" + name + "\":";
    const size_t at = text.find(key) + key.size();
    const size_t end = text.find_first_of(",}", at);
    return text.replace(at, end - at, value);
}
}  // namespace

// Additions to the record stop at the ends of the int range: a wrapped value would be saved, and
// a wrapped price would make an upgrade cost nothing or pay the player.
TEST_F(DataTest, RecordAdditionsSaturateInsteadOfWrapping) {
    DataManager* dm = Make();
    UserData& u = dm->userData();

    u.Gold = 2147483600;
    dm->AddGold(450);  // a won run's reward
    EXPECT_EQ(u.Gold, kMax);
    EXPECT_NE(Stored().find("\"Gold\":2147483647"), std::string::npos);
    u.Gold = -100;
    dm->AddGold(kMin);
    EXPECT_EQ(u.Gold, kMin);

    // A price near the top stays at the top: never buyable with no gold, never paying out.
    u.Gold = 0;
    u.AttackRequired = 2147483600;
    dm->UpgradeAttack(true);
    EXPECT_EQ(u.AttackRequired, kMax);
    EXPECT_FALSE(dm->CanUpgradeAtk());
    dm->UpgradeAttack(false);
    EXPECT_EQ(u.Gold, 0);
    EXPECT_EQ(u.Attack, 1);
    u.Gold = kMax;
    dm->UpgradeAttack(false);
    EXPECT_EQ(u.Gold, 0);
    EXPECT_EQ(u.AttackRequired, kMax);

    // Levels and the equipment index at the top.
    struct Case { const char* name; int UserData::*level; bool (DataManager::*upgrade)(bool); int top; };
    for (const Case c : {Case{"attack", &UserData::Attack, &DataManager::UpgradeAttack, kMax},
                         Case{"defend", &UserData::Defend, &DataManager::UpgradeDefend, kMax},
                         // 150 * level + 450, the reward of a won run, must still fit an int
                         Case{"gold income", &UserData::GoldIncrease, &DataManager::UpgradeGold, 14316554}}) {
        SCOPED_TRACE(c.name);
        u.*c.level = c.top;
        (dm->*c.upgrade)(true);
        EXPECT_EQ(u.*c.level, c.top);
    }
    EXPECT_LE(150LL * u.GoldIncrease + 450, kMax);
    u.Attack = 5;  // the next upgrade hands out equipment
    u.SwordIndex = kMax;
    dm->UpgradeAttack(true);
    EXPECT_EQ(u.SwordIndex, 3);  // the last of four swords

    // The level at the top stays: no wrap to a negative row, no bonus level.
    u.CurrentLevel = kMax;
    dm->TryUpLevel();
    EXPECT_EQ(u.CurrentLevel, kMax);
    EXPECT_EQ(u.CurrentBonusLevel, -1);
    EXPECT_EQ(dm->GetCurrentLevelConfig(), dm->levelConfigs().back());
}

// A hand-edited member outside what it means falls back to its first-run value alone; the rest
// of the record is kept, the text goes aside and one warning names every bad member.
TEST_F(DataTest, OutOfRangeMembersFallBackAloneWithOneWarning) {
    struct Case { std::string member; int UserData::*field; std::string value; };
    const Case bad[] = {
        {"CurrentLevel", &UserData::CurrentLevel, "-3"},
        {"CurrentKeys", &UserData::CurrentKeys, "4"},
        {"CurrentKeys", &UserData::CurrentKeys, "-1"},
        {"Gold", &UserData::Gold, "2147483648"},
        {"Gold", &UserData::Gold, "-2147483649"},
        {"Attack", &UserData::Attack, "-1"},
        {"Defend", &UserData::Defend, "-2"},
        {"GoldIncrease", &UserData::GoldIncrease, "-1"},
        {"GoldIncrease", &UserData::GoldIncrease, "14316555"},  // its reward would not fit an int
        {"GoldRequired", &UserData::GoldRequired, "-150"},
        {"AttackRequired", &UserData::AttackRequired, "0"},
        {"DefendRequired", &UserData::DefendRequired, "149"},
        {"CurrentBonusLevel", &UserData::CurrentBonusLevel, "1"},
        {"CurrentBonusLevel", &UserData::CurrentBonusLevel, "-2"},
        {"CurrentCountEnemies", &UserData::CurrentCountEnemies, "-1"},
        {"CurrentBossArmor", &UserData::CurrentBossArmor, "-5"},
        {"SwordIndex", &UserData::SwordIndex, "-2"},
        {"ShieldIndex", &UserData::ShieldIndex, "-7"},
        {"HatIndex", &UserData::HatIndex, "-2"},
    };
    UserData kept;
    kept.CurrentLevel = 7;
    kept.Gold = 900;
    kept.Attack = 3;
    kept.AttackRequired = 600;
    kept.SwordIndex = 0;
    for (const Case& c : bad) {
        SCOPED_TRACE(c.member + " " + c.value);
        engine::Prefs::Reset();
        const std::string text = WithMember(kept, c.member, c.value);
        Prefs().SetString("USER_DATA", text);
        engine::LogCapture log;
        DataManager* dm = Make();

        UserData expected = kept;
        expected.*c.field = UserData{}.*c.field;
        EXPECT_EQ(dm->userData(), expected);
        EXPECT_EQ(Prefs().GetString("USER_DATA_CORRUPT"), text);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count("\"" + c.member + "\" holds " + c.value), 1) << log.Lines()[0];
    }

    // Two bad members: both fall back, still one warning naming both.
    engine::Prefs::Reset();
    UserData twoBad;
    twoBad.Attack = -4;
    Prefs().SetString("USER_DATA", WithMember(twoBad, "CurrentKeys", "9"));
    engine::LogCapture log;
    Make();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("\"CurrentKeys\" holds 9, outside 0..3"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("\"Attack\" holds -4, below 0"), std::string::npos) << log.Lines()[0];
}

TEST_F(DataTest, ValuesAtTheEdgesOfTheirRangeLoadWithoutAWarning) {
    UserData u;
    u.CurrentLevel = kMax;
    u.CurrentKeys = 3;
    u.Gold = -50;  // payments are not clamped: the program itself may store this
    u.Attack = kMax;
    u.GoldIncrease = 14316554;  // the highest whose reward fits an int
    u.AttackRequired = kMax;
    u.DefendRequired = 150;
    u.CurrentBonusLevel = 0;
    u.CurrentCountEnemies = kMax;
    u.SwordIndex = -1;
    u.ShieldIndex = 40;  // past a shorter list: the equipment reports that, not the record
    Prefs().SetString("USER_DATA", UserDataToJson(u));
    engine::LogCapture log;
    DataManager* dm = Make();
    EXPECT_EQ(dm->userData(), u);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(Prefs().HasKey("USER_DATA_CORRUPT"));
}

// A number no double holds makes the whole text unreadable, like any other unreadable record:
// the text is kept aside before anything can replace it.
TEST_F(DataTest, NumberBeyondDoubleRangeInTheRecordKeepsTheTextAside) {
    UserData level7;
    level7.CurrentLevel = 7;
    level7.Gold = 5000;
    const std::string text = WithMember(level7, "Gold", "1e309");
    Prefs().SetString("USER_DATA", text);
    engine::LogCapture log;
    DataManager* dm = Make();
    ASSERT_EQ(DataManager::Instance.Get(), dm);
    EXPECT_EQ(dm->userData(), UserData{});
    EXPECT_EQ(Prefs().GetString("USER_DATA_CORRUPT"), text);
    EXPECT_EQ(log.Count("USER_DATA_CORRUPT"), 1);
    dm->AddGold(450);  // the first save
    EXPECT_EQ(Prefs().GetString("USER_DATA_CORRUPT"), text);
}

// The record only ever takes values it can load again.
TEST_F(DataTest, CarryOversNeverStoreANegativeCount) {
    DataManager* dm = Make(kLevels, "tables/levels_boss_no_garrison.json");
    try {
        dm->GetCurrentEnemiesCount();
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.file(), "tables/levels_boss_no_garrison.json");
        EXPECT_EQ(e.place(), "[1].sum_crept");
    }
    EXPECT_EQ(dm->userData().CurrentCountEnemies, 0);
    EXPECT_FALSE(Prefs().HasKey("USER_DATA"));

    EXPECT_EQ(dm->GetCurrentBossArmor(-5), 0);
    EXPECT_EQ(dm->userData().CurrentBossArmor, 0);
}

// A record nested 50,000 deep in a real prefs file (about 100 KB): the game starts on the
// first-run record, and the text is kept aside in the file before anything can replace it.
TEST_F(DataTest, ARecordNestedFiftyThousandDeepStartsAfreshAndIsKeptAside) {
    const std::string record = "{\"Gold\":" + std::string(50000, '[') + std::string(50000, ']') + "}";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("rookmarch-deep-record-" + std::to_string(support::ProcessId()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "prefs.json", std::ios::binary);
        out << engine::FormatPrefsText({{"USER_DATA", record}});
    }
    engine::Prefs::Open(dir);
    engine::LogCapture log;
    DataManager* dm = Make();
    ASSERT_EQ(DataManager::Instance.Get(), dm);
    EXPECT_EQ(dm->userData(), UserData{});
    EXPECT_EQ(log.Count("USER_DATA_CORRUPT"), 1);
    EXPECT_EQ(log.Count("nest deeper than 256 levels"), 1);
    for (const std::string& line : log.Lines()) EXPECT_LT(line.size(), 1000u) << "the warning shows the record whole";

    // What a later start finds on disk: the text under its own key, even after the first save.
    dm->AddGold(450);
    engine::PrefsStore reopened(dir);
    EXPECT_EQ(reopened.GetString("USER_DATA_CORRUPT"), record);
    EXPECT_NE(reopened.GetString("USER_DATA").find("\"Gold\":550"), std::string::npos);
    engine::Prefs::Reset();
    std::filesystem::remove_all(dir);
}
