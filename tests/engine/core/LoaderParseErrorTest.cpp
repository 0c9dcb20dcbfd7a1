/*
 * Checks that broken JSON is reported as a DataError carrying the file, line, column and a
 * readable message. The JsonParse tests hand strings straight to the parsing functions. The engine
 * tests write one bad text to a temporary asset folder under the path of each asset kind and load
 * them one by one, expecting the same place from every loader. Textures are the exception and must
 * come back as a fallback.
 */
#include "EngineTestFixture.h"
#include "tests/support/ProcessId.h"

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
    // Lines and columns count from 1. In the "far" case eight characters come before the number,
    // so it starts at column 9; its 401 digits are shortened in the message.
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
            // A column of 1 in the table asks for no more than a valid column; larger values must
            // match exactly.
            if (c.column > 1) {
                EXPECT_EQ(e.column(), c.column) << e.what();
            }
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        }
    }
}

TEST(JsonParse, NestingPastTheBoundIsRefusedAtItsPlace) {
    auto nest = [](int depth, const std::string& inner = "0") {
        return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    // As deep as allowed, and brackets inside strings, parse.
    EXPECT_NO_THROW(ParseJsonText(nest(kMaxJsonDepth), "t.json"));
    // Brackets inside a string open no level, so even 100,000 of them pass.
    EXPECT_NO_THROW(ParseJsonText("{\"s\": \"" + std::string(100000, '[') + "\"}", "t.json"));
    EXPECT_NO_THROW(CheckJsonDepth(nest(kMaxJsonDepth) + " trailing", "t.json"));  // only the depth is its job

    struct Case { std::string text; int line, column; const char* place; const char* mention; };
    // The reported column is that of the bracket that goes one too deep. In plain nesting it is
    // the 257th, at column 257. Inside an object the braces already use up one level, so it is the
    // 256th: for "b" the first bracket stands at column 19, which gives 19 + 255 = 274. The place
    // is cut after eight steps.
    const Case cases[] = {
        {nest(kMaxJsonDepth + 1), 1, kMaxJsonDepth + 1, "[0][0][0][0][0][0][0][0]...", "nest deeper than 256"},
        {"{\"Gold\":\n" + nest(50000) + "}", 2, kMaxJsonDepth, "Gold[0][0][0][0][0][0][0]...", "nest deeper than 256"},
        {"{\"a\": \"[[[\", \"b\": " + nest(300) + "}", 1, 19 + kMaxJsonDepth - 1, "b[0][0][0][0][0][0][0]...",
         "nest deeper"},
        // An error before the deep place is that error, as the parser reports it.
        {"[1,,\n" + nest(50000), 1, 4, "", "syntax error"},
        {"[1e309, " + nest(50000) + "]", 1, 2, "[0]", "beyond the range of a double"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Both entry points must report the same error, so the depth check on its own also has to
        // notice a mistake that comes before the deep part.
        for (const bool whole : {true, false}) {
            try {
                if (whole) ParseJsonText(c.text, "t.json");
                else CheckJsonDepth(c.text, "t.json");
                ADD_FAILURE() << "accepted";
            } catch (const DataError& e) {
                EXPECT_EQ(e.file(), "t.json");
                EXPECT_EQ(e.line(), c.line) << e.what();
                EXPECT_EQ(e.column(), c.column) << e.what();
                EXPECT_EQ(e.place(), c.place) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
            }
        }
    }
}

TEST(JsonParse, JsonShortNeverShowsMoreThanASummary) {
    struct Case { const char* text; std::string shown; };
    // Simple values are shown whole, containers only by the number of their direct members:
    // "[[[1]]]" counts as 1 element, whatever lies inside it.
    const Case cases[] = {
        {"12", "12"},
        {"true", "true"},
        {"null", "null"},
        {"\"abc\"", "\"abc\""},
        {"[]", "[]"},
        {"[[[1]]]", "[...] (1 element)"},
        {"[1, 2, 3]", "[...] (3 elements)"},
        {"{\"a\": {\"b\": 1}}", "{...} (1 member)"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonShort(nlohmann::json::parse(c.text)), c.shown) << c.text;
    // Long strings are cut as well: of 5,000 characters the first 40 remain, followed by dots
    // inside the quotes.
    EXPECT_EQ(JsonShort(std::string(5000, 'x')), "\"" + std::string(40, 'x') + "...\"");
}

namespace {

// Writes `text` as every kind of asset and loads each: each stops with the file and the place
// (line, column, and `mention` in the message), none with the JSON library's own exception nor a
// crash.
void ExpectEveryLoaderRefuses(const std::string& name, const std::string& text, int line, int column,
                              const std::string& mention) {
    // The process id keeps test processes running at the same time out of each other's folders,
    // and the name separates the calls within one process.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("rookmarch-" + name + "-" + std::to_string(support::ProcessId()));
    AssetDatabase& db = AssetDatabase::Get();
    struct Case { std::string path; std::function<void()> load; };
    // A scene is loaded by its bare name, the other kinds by their path under the root. The error
    // must name the relative path in both cases.
    const std::string scene = name;
    const Case cases[] = {
        {"scenes/" + name + ".json", [&] { Engine::Get().scenes().LoadSceneNow(scene); }},
        {"templates/" + name + ".json", [&] { db.LoadTemplate("templates/" + name + ".json"); }},
        {"anim/clips/" + name + ".json", [&] { db.Load<AnimationClip>("anim/clips/" + name + ".json"); }},
        {"anim/controllers/" + name + ".json", [&] { db.Load<AnimatorController>("anim/controllers/" + name + ".json"); }},
        {"sounds/" + name + ".json", [&] { db.Load<AudioClip>("sounds/" + name + ".json"); }},
        {"meshes/" + name + ".json", [&] { db.Load<Mesh>("meshes/" + name + ".json"); }},
        {"materials/" + name + ".json", [&] { db.Load<Material>("materials/" + name + ".json"); }},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories((root / c.path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is completely
        // written before anything loads it.
        std::ofstream(root / c.path) << text;
    }
    db.SetRoot(root.string());
    for (const Case& c : cases) {
        try {
            c.load();
            ADD_FAILURE() << c.path << " loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), c.path);
            EXPECT_EQ(e.line(), line) << e.what();
            EXPECT_EQ(e.column(), column) << e.what();
            EXPECT_NE(std::string(e.what()).find(mention), std::string::npos) << e.what();
        } catch (const std::exception& e) {
            // Any other standard exception is recorded as a failure of this one asset, and the
            // loop goes on to the next kind.
            ADD_FAILURE() << c.path << ": not a data error: " << e.what();
        }
    }
    // A texture never stops the game: it falls back to the stand-in.
    std::ofstream(root / "texture.json") << text;
    EXPECT_TRUE(db.Load<Texture>("texture.json")->IsFallback());
    // The checks above record failures without returning, so the folder is removed even when some
    // of them fail.
    std::filesystem::remove_all(root);
}

}  // namespace

// The same out-of-range number in each kind of asset.
TEST_F(EngineTest, NumbersBeyondDoubleRangeAreDataErrorsInEveryLoader) {
    // Eight spaces stand before the number on the third line, which puts it at column 9.
    ExpectEveryLoaderRefuses("huge", "{\n  \"x\": [0,\n        1e309]\n}", 3, 9, "1e309");
}

// A sound's "wave" (or any member of any asset) nested 50,000 deep.
TEST_F(EngineTest, DeepNestingIsADataErrorInEveryLoader) {
    // The brackets are balanced, so the depth is the only thing wrong with the text. The refusal
    // is expected at column 11 + 255 = 266.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    // The object is the first level; "wave"'s first bracket (column 11) the second, so the 256th bracket goes one too deep.
    ExpectEveryLoaderRefuses("deep", "{\n  \"wave\": " + deep + "\n}", 2, 11 + kMaxJsonDepth - 1,
                             "wave[0][0][0][0][0][0][0]...: arrays and objects nest deeper than 256 levels");
}
