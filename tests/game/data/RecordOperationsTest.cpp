// The record's named operations: what each changes, that each change is saved, and that a
// collected reward is one write.
#include "DataTestFixture.h"

#include "engine/core/DataError.h"
#include "game/data/UserDataJson.h"

#include <functional>
#include <string>
#include <vector>

using rookmarch::managers::DataManager;
using rookmarch::managers::UserData;

namespace {

// One row of the table test. `before` edits a default record into the player's starting one, and
// `after` edits a copy of that start into the expected result, so a row names only the fields that
// differ. With `none` as `after`, the operation must leave the record alone.
struct OperationCase {
    const char* name;
    std::function<void(UserData&)> before;  // the record the player has
    std::function<void(DataManager&)> op;
    std::function<void(UserData&)> after;   // what the operation changes in it
    // Counted apart from the changes: a fourth key alters nothing yet costs one write, while
    // spending a key nobody has costs none.
    int saves;                              // writes of the record it costs
};

// Parses the text under USER_DATA instead of asking the manager, so a change made only in memory
// shows up as a difference.
UserData StoredRecord() {
    return rookmarch::managers::UserDataFromJson(engine::Prefs::Instance().GetString("USER_DATA")).data;
}

}  // namespace

// Each row stores its starting record, wakes a manager on it, runs the operation, then compares
// memory, stored text and write count. The won run, for instance, starts at level 2 with 100 gold
// and must end at level 3, bonus level 0 and 100 + 450 = 550 gold, with one write for all three
// changes.
TEST_F(DataTest, NamedOperationsChangeTheRecordAndSaveIt) {
    const auto none = [](UserData&) {};
    const OperationCase cases[] = {
        {"a key picked up", none, [](DataManager& d) { EXPECT_TRUE(d.AddKey()); },
         [](UserData& u) { u.CurrentKeys = 1; }, 1},
        {"the third key", [](UserData& u) { u.CurrentKeys = 2; }, [](DataManager& d) { EXPECT_TRUE(d.AddKey()); },
         [](UserData& u) { u.CurrentKeys = 3; }, 1},
        {"a fourth key is not counted", [](UserData& u) { u.CurrentKeys = 3; },
         [](DataManager& d) { EXPECT_FALSE(d.AddKey()); }, none, 1},
        {"a key spent", [](UserData& u) { u.CurrentKeys = 3; }, [](DataManager& d) { EXPECT_TRUE(d.SpendKey()); },
         [](UserData& u) { u.CurrentKeys = 2; }, 1},
        {"no key to spend", none, [](DataManager& d) { EXPECT_FALSE(d.SpendKey()); }, none, 0},
        {"keys set by a video", none, [](DataManager& d) { d.SetKeys(2); }, [](UserData& u) { u.CurrentKeys = 2; }, 1},
        {"keys set beyond the cap", none, [](DataManager& d) { d.SetKeys(9); }, [](UserData& u) { u.CurrentKeys = 3; },
         1},
        {"tutorial finished", none, [](DataManager& d) { d.FinishTutorial(); }, [](UserData& u) { u.tut = false; }, 1},
        {"a won run's reward", [](UserData& u) { u.CurrentLevel = 2; },
         [](DataManager& d) { d.CollectReward(true, 450); },
         [](UserData& u) { u.CurrentLevel = 3, u.CurrentBonusLevel = 0, u.Gold = 550; }, 1},
        {"a won bonus level's reward", [](UserData& u) { u.CurrentLevel = 3, u.CurrentBonusLevel = 0; },
         [](DataManager& d) { d.CollectReward(true, 1350); },
         [](UserData& u) { u.CurrentBonusLevel = -1, u.Gold = 1450; }, 1},
        {"a lost run's reward", [](UserData& u) { u.CurrentLevel = 4; },
         [](DataManager& d) { d.CollectReward(false, 50); }, [](UserData& u) { u.Gold = 150; }, 1},
        {"a won reward on the last level", [](UserData& u) { u.CurrentLevel = 9; },
         [](DataManager& d) { d.CollectReward(true, 450); }, [](UserData& u) { u.Gold = 550; }, 1},
        {"a row out of turn drops what another level's castle left",
         [](UserData& u) { u.CurrentLevel = 3, u.CurrentBonusLevel = 0, u.CurrentCountEnemies = 4, u.CurrentBossArmor = 120; },
         [](DataManager& d) { d.PlayLevelRow(5); },
         [](UserData& u) { u.CurrentLevel = 5, u.CurrentBonusLevel = -1, u.CurrentCountEnemies = 0, u.CurrentBossArmor = 0; },
         1},
        {"the current row out of turn keeps its survivors",
         [](UserData& u) { u.CurrentLevel = 5, u.CurrentCountEnemies = 4, u.CurrentBossArmor = 120; },
         [](DataManager& d) { d.PlayLevelRow(5); }, none, 1},
        {"a row the table lacks", none,
         [](DataManager& d) { EXPECT_THROW(d.PlayLevelRow(10), engine::DataError); }, none, 0},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        UserData start;
        c.before(start);
        // Written straight to the prefs before Make(), so the manager loads it and this write is
        // not among those counted below.
        Prefs().SetString("USER_DATA", rookmarch::managers::UserDataToJson(start));
        DataManager* dm = Make();
        c.op(*dm);
        UserData expected = start;
        c.after(expected);
        EXPECT_EQ(dm->userData(), expected);
        EXPECT_EQ(StoredRecord(), expected) << "the change is on disk";
        EXPECT_EQ(dm->userDataSaves(), c.saves);
        // Removed at once, so this row's manager is gone before the next row makes its own.
        engine::DestroyImmediate(dm->gameObject());
    }
}

// The listener reads the stored record at the moment it is told the balance, which turns the order
// of save and callback into text to compare. A fresh record has 100 gold on level 0, so a callback
// ahead of the save would report 550 gold with 100 and level 0 still stored.
TEST_F(DataTest, CollectedRewardIsSavedBeforeTheScreensHearTheNewBalance) {
    DataManager* dm = Make();
    std::vector<std::string> heard;
    dm->UpdateGoldCallback.AddListener([&](int gold) {
        heard.push_back(std::to_string(gold) + " stored " + std::to_string(StoredRecord().Gold) + " level " +
                        std::to_string(StoredRecord().CurrentLevel));
    });
    dm->CollectReward(true, 450);
    EXPECT_EQ(heard, (std::vector<std::string>{"550 stored 550 level 1"}));
    EXPECT_EQ(analytics->lines, (std::vector<std::string>{"property level_map=1"}));
}
