/*
 * Feeds broken animation clip and controller JSON to the loaders and checks that the DataError
 * they throw says where the fault lies. One test loads fixture files through AssetDatabase by
 * path; the other parses inline text and calls FromJson directly under the made-up name
 * numbers.json. Both are table-driven, a flag in the row picks AnimatorController or
 * AnimationClip, and a load that succeeds counts as a failure.
 */
#include "AnimTestUtil.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/DataError.h"

#include <nlohmann/json.hpp>

using namespace engine;

TEST_F(AnimTest, BadFilesFailNamingTheFileAndTheItem) {
    struct Case {
        const char* file;
        bool controller;
        const char* place;
        const char* words;
    } cases[] = {
        {"clips/bad_bone.json", false, "keys[1].bones.Tail", "unknown bone 'Tail'"},
        {"controllers/bad_state.json", true, "layers[0].states[0].transitions[0].to", "unknown state 'Nowhere'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            if (c.controller) AssetDatabase::Get().Load<AnimatorController>(c.file);
            else AssetDatabase::Get().Load<AnimationClip>(c.file);
            // Reached when the load threw nothing. ADD_FAILURE is non-fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_EQ(e.place(), c.place);
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
}

// Numbers a float or an int cannot hold are data errors at their place, not an infinite key or a
// wrapped argument.
TEST_F(AnimTest, NumbersBeyondTheirTypeFailAtTheirPlace) {
    struct Case {
        const char* text;
        bool controller;
        const char* place;
    } cases[] = {
        {R"({"length": 1, "skeleton": "skeletons/stick.json",
             "keys": [{"time": 0, "bones": {"Arm": [0, 1e39, 0]}}]})",
         false, "keys[0].bones.Arm[1]"},
        {R"({"length": -1e39, "skeleton": "skeletons/stick.json", "keys": [{"time": 0, "bones": {"Arm": [0, 0, 0]}}]})",
         false, "length"},
        {R"({"length": 1, "skeleton": "skeletons/stick.json", "keys": [{"time": 0, "bones": {"Arm": [0, 0, 0]}}],
             "events": [{"time": 0.5, "function": "Count", "int": 4294967297}]})",
         false, "events[0].int"},
        {R"({"parameters": [{"name": "N", "type": "int", "default": -2147483649}],
             "layers": [{"name": "Base", "defaultState": "A", "states": [{"name": "A", "clip": "clips/hold.json"}]}]})",
         true, "parameters[0].default"},
        {R"({"parameters": [{"name": "S", "type": "float", "default": 3.5e38}],
             "layers": [{"name": "Base", "defaultState": "A", "states": [{"name": "A", "clip": "clips/hold.json"}]}]})",
         true, "parameters[0].default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Parsing accepts these rows because the JSON library holds the numbers as doubles or
        // 64-bit integers; the range error has to come from FromJson when it narrows them. 1e39
        // and 3.5e38 exceed the largest float, about 3.4e38; -2147483649 is one below the smallest
        // 32-bit int; 4294967297 is 2^32 + 1 and would wrap to 1.
        const nlohmann::json j = nlohmann::json::parse(c.text);
        try {
            if (c.controller) AnimatorController::FromJson(j, "numbers.json", AssetDatabase::Get());
            else AnimationClip::FromJson(j, "numbers.json", AssetDatabase::Get());
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "numbers.json");
            EXPECT_EQ(e.place(), c.place);
            EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
        }
    }
}
