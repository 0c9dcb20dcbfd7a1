#include "EngineTestFixture.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/core/JsonParse.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace engine;

TEST(JsonParse, EveryFailureIsADataErrorWithItsPlace) {
    struct Case { std::string text; int line, column; const char* mention; };
    const Case cases[] = {
        {"1e309", 1, 1, "1e309"},
        {"[0,\n -1e309]", 2, 2, "-1e309"},
        {"{\"far\": 1" + std::string(400, '0') + "}", 1, 9, "the number 10000000000000000000... is beyond"},
        {"[1,\n\n ]", 3, 2, "syntax error"},
        {"[\"\xff\"]", 1, 1, "syntax error"},
        {"", 1, 1, "syntax error"},
    };
    for (const Case& c : cases) {
        try {
            ParseJsonText(c.text, "t.json");
            ADD_FAILURE() << "parsed " << c.text;
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "t.json");
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_GE(e.column(), 1) << e.what();
            if (c.column > 1) {
                EXPECT_EQ(e.column(), c.column) << e.what();
            }
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        }
    }
}

// The same out-of-range number in each kind of asset: each stops with the file and place, none
// with the JSON library's own exception.
TEST_F(EngineTest, NumbersBeyondDoubleRangeAreDataErrorsInEveryLoader) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("rookmarch-huge-numbers-" + std::to_string(::getpid()));
    const std::string text = "{\n  \"x\": [0,\n        1e309]\n}";
    AssetDatabase& db = AssetDatabase::Get();
    struct Case { const char* path; std::function<void()> load; };
    const Case cases[] = {
        {"scenes/huge.json", [] { Engine::Get().scenes().LoadSceneNow("huge"); }},
        {"templates/huge.json", [&] { db.LoadTemplate("templates/huge.json"); }},
        {"anim/clips/huge.json", [&] { db.Load<AnimationClip>("anim/clips/huge.json"); }},
        {"anim/controllers/huge.json", [&] { db.Load<AnimatorController>("anim/controllers/huge.json"); }},
        {"sounds/huge.json", [&] { db.Load<AudioClip>("sounds/huge.json"); }},
        {"meshes/huge.json", [&] { db.Load<Mesh>("meshes/huge.json"); }},
        {"materials/huge.json", [&] { db.Load<Material>("materials/huge.json"); }},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories((root / c.path).parent_path());
        std::ofstream(root / c.path) << text;
    }
    db.SetRoot(root.string());
    for (const Case& c : cases) {
        try {
            c.load();
            ADD_FAILURE() << c.path << " loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), c.path);
            EXPECT_EQ(e.line(), 3) << e.what();
            EXPECT_EQ(e.column(), 9) << e.what();
            EXPECT_NE(std::string(e.what()).find("1e309"), std::string::npos) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.path << ": not a data error: " << e.what();
        }
    }
    // A texture never stops the game: it falls back to the stand-in.
    std::ofstream(root / "huge_texture.json") << text;
    EXPECT_TRUE(db.Load<Texture>("huge_texture.json")->IsFallback());
    std::filesystem::remove_all(root);
}
