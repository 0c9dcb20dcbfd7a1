#include "AnimTestUtil.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/DataError.h"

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
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_EQ(e.place(), c.place);
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
}
