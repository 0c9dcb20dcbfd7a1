/*
 * Checks how the game configuration is read, both through the asset database and straight from
 * JSON text. Template paths are only recorded at load and followed on lookup, so errors fall into
 * two groups. A malformed field or path fails the load, naming the config file and the place in
 * it, while a template whose file does not exist fails the lookup, naming the template's file. The
 * last two tests cover the vector helpers and the shader property ids.
 */
#include "DataTestFixture.h"

#include "engine/core/DataError.h"
#include "engine/render/Shader.h"
#include "game/data/LevelTables.h"
#include "game/data/Utils.h"

#include <stdexcept>

using rookmarch::util::GameConfig;
using rookmarch::util::Utils;

TEST_F(DataTest, ConfigLoadsThroughTheAssetDatabaseOnce) {
    auto a = engine::AssetDatabase::Get().Load<GameConfig>("config_four_swords.json");
    auto b = engine::AssetDatabase::Get().Load<GameConfig>("config_four_swords.json");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->swordPrefabs.size(), 4u);
    EXPECT_EQ(a->shieldPrefabs.size(), 2u);
    EXPECT_EQ(a->enemyColor, (engine::Color{1, 0, 0, 1}));
    ASSERT_EQ(a->fogColors.size(), 2u);
    EXPECT_EQ(a->modules.size(), 3u);  // named, never loaded here
    // An unset template reference is no error: it reports empty and Get returns null, so code that
    // uses it has to check first.
    EXPECT_TRUE(a->keyPrefab.empty());
    EXPECT_EQ(a->keyPrefab.Get(), nullptr);
}

TEST_F(DataTest, LookupsReturnTheTemplateAndFailOutsideTheList) {
    auto config = engine::AssetDatabase::Get().Load<GameConfig>("config_two_swords.json");
    engine::GameObject* first = config->GetSwordPrefab(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "sword_a");
    EXPECT_EQ(config->GetSwordPrefab(1)->name(), "sword_b");
    // With two swords, 2 is the first index past the end. A negative index must throw too, not
    // wrap round to a huge unsigned one.
    EXPECT_THROW(config->GetSwordPrefab(2), std::out_of_range);
    EXPECT_THROW(config->GetSwordPrefab(-1), std::out_of_range);
    EXPECT_THROW(config->GetShieldPrefab(0), std::out_of_range);
    EXPECT_THROW(config->GetModule(0), std::out_of_range);
}

TEST_F(DataTest, TemplatesLoadOnlyWhenUsedAndAMissingOneNamesItsFile) {
    auto config = engine::AssetDatabase::Get().Load<GameConfig>("config_four_swords.json");  // c and d do not exist
    EXPECT_NE(config->GetSwordPrefab(1), nullptr);
    try {
        // Sword c has no file, yet the load and the lookup of index 1 went through. The error must
        // name the template's path, because that is the file to look for.
        config->GetSwordPrefab(2);
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.file(), "templates/sword_c.json");
    }
}

TEST_F(DataTest, BadConfigFieldNamesFileAndPlace) {
    try {
        engine::AssetDatabase::Get().Load<GameConfig>("config_bad_field.json");
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.file(), "config_bad_field.json");
        EXPECT_EQ(e.place(), "swordPrefabs[1]");
    }
}

// The JSON library refuses 1e309 with its own exception; the loader names the file and place.
TEST_F(DataTest, NumberBeyondDoubleRangeInTheConfigNamesFileAndPlace) {
    try {
        engine::AssetDatabase::Get().Load<GameConfig>("config_huge_number.json");
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.file(), "config_huge_number.json");
        // Places count from 0, so [2] is the third colour component. The message has to quote
        // 1e309 as written, since no double can hold it.
        EXPECT_EQ(e.place(), "enemyColor[2]");
        EXPECT_EQ(e.line(), 3);
        EXPECT_NE(e.problem().find("1e309"), std::string::npos) << e.what();
    }
}

// A texture or template path that can never name an asset is the configuration's own error, at the
// field, when it loads (a template would otherwise fail only on first use, naming a file nobody wrote).
TEST_F(DataTest, PathsOutsideTheAssetFolderAreTheConfigsError) {
    // An absolute path and one that climbs out with ".." are both refused. In the last case the
    // first sword is fine, so the place must carry index 1.
    struct Case { const char* text; const char* place; } cases[] = {
        {R"({"enemyTexture": "/textures/enemy.json"})", "enemyTexture"},
        {R"({"keyPrefab": "../templates/key.json"})", "keyPrefab"},
        {R"({"swordPrefabs": ["templates/sword_a.json", "/templates/sword_b.json"]})", "swordPrefabs[1]"},
    };
    for (const Case& c : cases) {
        try {
            GameConfig::FromJsonText(c.text, "config.json");
            ADD_FAILURE() << "loaded " << c.text;
        } catch (const engine::DataError& e) {
            EXPECT_EQ(e.file(), "config.json") << e.what();
            EXPECT_EQ(e.place(), c.place) << e.what();
        }
    }
}

// v is const and serves all three calls, so each helper has to return a changed copy.
TEST(Utils, VectorHelpersReplaceOneComponent) {
    const engine::Vec3 v{1, 2, 3};
    EXPECT_EQ(Utils::SetY(v, 1.6f), (engine::Vec3{1, 1.6f, 3}));
    EXPECT_EQ(Utils::SetX(v, -4), (engine::Vec3{-4, 2, 3}));
    EXPECT_EQ(Utils::SetZ(v, 0), (engine::Vec3{1, 2, 0}));
}

TEST(Utils, ShaderIdsAreTheEnginesPropertyIds) {
    EXPECT_EQ(Utils::SHADER_COLOR, engine::Shader::PropertyToID("_BaseColor"));
    EXPECT_EQ(Utils::SHADER_BASE_MAP, engine::Shader::PropertyToID("_BaseMap"));
    EXPECT_NE(Utils::SHADER_COLOR, Utils::SHADER_BASE_MAP);
}
