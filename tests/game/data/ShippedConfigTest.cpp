// The configuration and tables the game ships with (assets/), loaded as the game loads them.

#include "DataTestFixture.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "game/data/LevelTables.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

using rookmarch::managers::DataManager;
using rookmarch::util::GameConfig;
using rookmarch::util::TemplateRef;

namespace {

using Named = std::pair<std::string, std::string>;  // field path in gameConfig.json, asset path

// Every asset path written in the configuration's text: its strings other than "#rrggbb" colours.
void CollectPaths(const nlohmann::json& j, const std::string& place, std::vector<Named>& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (!s.empty() && s[0] != '#') out.push_back({place, s});
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) CollectPaths(*it, place.empty() ? it.key() : place + "." + it.key(), out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) CollectPaths(j[i], place + "[" + std::to_string(i) + "]", out);
    }
}

// The configuration's templates and textures as the game reaches them, with their field paths.
std::vector<std::pair<std::string, const TemplateRef*>> Templates(const GameConfig& c) {
    std::vector<std::pair<std::string, const TemplateRef*>> out = {
        {"playerPrefab", &c.playerPrefab}, {"enemyPrefab", &c.enemyPrefab},
        {"keyPrefab", &c.keyPrefab},       {"missileFire", &c.missileFire}};
    const std::pair<const char*, const std::vector<TemplateRef>*> lists[] = {
        {"bossPrefabs", &c.bossPrefabs},     {"modules", &c.modules},           {"moduleCastles", &c.moduleCastles},
        {"swordPrefabs", &c.swordPrefabs}, {"shieldPrefabs", &c.shieldPrefabs}, {"hatPrefabs", &c.hatPrefabs}};
    for (const auto& [name, list] : lists)
        for (size_t i = 0; i < list->size(); ++i)
            out.push_back({std::string(name) + "[" + std::to_string(i) + "]", &(*list)[i]});
    return out;
}

std::vector<std::pair<std::string, const engine::Texture*>> Textures(const GameConfig& c) {
    return {{"idleTexture", c.idleTexture.get()},
            {"playerTexture", c.playerTexture.get()},
            {"enemyTexture", c.enemyTexture.get()}};
}

}  // namespace

class ShippedDataTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        engine::AssetDatabase::Get().SetRoot(kAssets);
    }
    // A data manager woken on the shipped tables and configuration, as at start-up.
    static DataManager* WakeDataManager() {
        engine::GameObject* go = engine::GameObject::Create("DataManager");
        go->SetActive(false);
        auto* dm = go->AddComponent<DataManager>();
        dm->gameConfig = engine::AssetDatabase::Get().Load<GameConfig>(GameConfig::kDefaultPath);
        go->SetActive(true);
        return dm;
    }
    static bool Exists(const std::string& path) { return std::filesystem::is_regular_file(std::string(kAssets) + "/" + path); }
    static constexpr const char* kAssets = ROOKMARCH_SOURCE_DIR "/assets";
};

// Every path in gameConfig.json names a file that exists and loads.
TEST_F(ShippedDataTest, EveryPathInTheConfigurationLoads) {
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    std::vector<Named> written;
    CollectPaths(nlohmann::json::parse(db.ReadText(GameConfig::kDefaultPath)), "", written);
    ASSERT_FALSE(written.empty());

    for (const auto& [place, path] : written) {
        SCOPED_TRACE(std::string(GameConfig::kDefaultPath) + ": " + place + ": " + path);
        EXPECT_TRUE(Exists(path)) << "the file does not exist";
    }

    engine::LogCapture log;
    std::shared_ptr<GameConfig> config = db.Load<GameConfig>(GameConfig::kDefaultPath);
    for (const auto& [place, texture] : Textures(*config)) {
        SCOPED_TRACE(place);
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(texture->IsFallback()) << "the magenta stand-in: " << texture->Name();
    }
    for (const auto& [place, ref] : Templates(*config)) {
        SCOPED_TRACE(place + ": " + ref->path);
        if (ref->empty()) continue;
        try {
            EXPECT_NE(ref->Get(), nullptr);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    // Every path written is one the game reaches as a template or a texture field: a new field
    // holding paths needs its place in Templates or Textures above, so that it is loaded here too.
    std::set<std::string> reached;
    for (const auto& [place, ref] : Templates(*config)) reached.insert(place);
    for (const auto& [place, texture] : Textures(*config)) reached.insert(place);
    for (const auto& [place, path] : written) EXPECT_TRUE(reached.count(place)) << place << ": " << path << " is not loaded here";
}

// The tables the data manager reads by default, against the shipped configuration: every level
// has modules and a castle inside the configuration's lists and a boss row with a garrison.
TEST_F(ShippedDataTest, TablesLoadAndAgreeWithTheConfiguration) {
    engine::GameObject* go = engine::GameObject::Create("DataManager");
    go->SetActive(false);
    auto* dm = go->AddComponent<DataManager>();
    dm->gameConfig = engine::AssetDatabase::Get().Load<GameConfig>(GameConfig::kDefaultPath);
    engine::LogCapture log;
    go->SetActive(true);  // reads both tables, as at start-up
    ASSERT_EQ(DataManager::Instance.Get(), dm);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    const GameConfig& config = *dm->gameConfig;
    EXPECT_GE(config.fogColors.size(), 2u);
    EXPECT_FALSE(config.swordPrefabs.empty());
    EXPECT_FALSE(config.shieldPrefabs.empty());
    const auto& lists = dm->levelConfigs();
    const auto& boss = dm->levelBossConfigs();
    ASSERT_GE(lists.size(), 30u);
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        ASSERT_GE(lists[i].size(), 2u);
        for (size_t m = 0; m + 1 < lists[i].size(); ++m) EXPECT_LT(lists[i][m], static_cast<int>(config.modules.size()));
        EXPECT_LT(lists[i].back(), static_cast<int>(config.moduleCastles.size()));
        ASSERT_TRUE(boss.count(static_cast<int>(i)));
        const auto& row = boss.at(static_cast<int>(i)).front();
        EXPECT_GT(row.sum_crept, 0);
        EXPECT_LT(row.id_boss, static_cast<int>(config.bossPrefabs.size()));
        if (row.id_boss >= 0) {
            EXPECT_GE(row.level_boss, 0);
        }
    }
}

// The shipped levels as a player meets them: every kind of module, castle and boss turns up, and
// each level asks about as much as the one before or more: a track as long, a garrison as strong
// and never smaller than nine tenths of the biggest before it (room to tune a level against its
// own track), a stronger boss than the last; the last garrison is several times the first.
TEST_F(ShippedDataTest, LevelsUseEveryModuleAndRiseInDifficulty) {
    DataManager* dm = WakeDataManager();
    const GameConfig& config = *dm->gameConfig;
    const auto& lists = dm->levelConfigs();
    ASSERT_GE(config.modules.size(), 12u);
    ASSERT_GE(config.moduleCastles.size(), 2u);
    ASSERT_GE(config.bossPrefabs.size(), 2u);

    std::set<int> modules, castles, bosses;
    int lastBoss = -1, biggest = 0, first = 0, last = 0, lastStrength = 0;
    size_t lastLength = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        ASSERT_GE(lists[i].size(), 2u);
        modules.insert(lists[i].begin(), lists[i].end() - 1);
        castles.insert(lists[i].back());
        EXPECT_GE(lists[i].size(), lastLength);
        lastLength = lists[i].size();
        const auto& row = dm->levelBossConfigs().at(static_cast<int>(i)).front();
        if (row.id_boss >= 0) {
            bosses.insert(row.id_boss);
            EXPECT_GT(row.level_boss, lastBoss);
            lastBoss = row.level_boss;
            continue;
        }
        EXPECT_GE(10 * row.sum_crept, 9 * biggest);
        EXPECT_GE(row.level_crept, lastStrength);
        biggest = std::max(biggest, row.sum_crept);
        lastStrength = row.level_crept;
        if (!first) first = row.sum_crept;
        last = row.sum_crept;
    }
    EXPECT_GE(last, 3 * first);
    EXPECT_EQ(modules.size(), config.modules.size()) << "a module no level uses";
    EXPECT_EQ(castles.size(), config.moduleCastles.size()) << "a castle no level uses";
    EXPECT_EQ(bosses.size(), config.bossPrefabs.size()) << "a boss no level uses";
    EXPECT_EQ(config.swordPrefabs.size(), config.shieldPrefabs.size());
}

// Winning every level of the shipped table from a fresh record: a bonus level after every third
// one, as the record's rule has it, and the last row played again for ever after.
TEST_F(ShippedDataTest, WinningEveryLevelMeetsABonusEveryThirdLevelAndStaysOnTheLast) {
    DataManager* dm = WakeDataManager();
    const int rows = static_cast<int>(dm->levelConfigs().size());
    std::vector<int> bonusBefore;  // the normal level each bonus level leads into
    for (int won = 0; won < rows + 20; ++won) {
        dm->TryUpLevel();
        if (dm->userData().CurrentBonusLevel == 0) {
            bonusBefore.push_back(dm->userData().CurrentLevel);
            dm->TryUpLevel();  // the bonus level won
            EXPECT_EQ(dm->userData().CurrentBonusLevel, -1);
        }
    }
    EXPECT_EQ(dm->userData().CurrentLevel, rows - 1);
    ASSERT_EQ(bonusBefore.size(), static_cast<size_t>((rows - 1) / 3));
    for (size_t k = 0; k < bonusBefore.size(); ++k) EXPECT_EQ(bonusBefore[k], 3 * static_cast<int>(k + 1));
}
