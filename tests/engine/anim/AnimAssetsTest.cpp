/*
 * Checks the game's own animation data rather than the small fixtures: each clip and controller
 * file is loaded, then the character and boss controllers, the run clip and the humanoid skeleton
 * are examined for the names, events and links expected of them. The fixture points the engine at
 * the assets directory before each test, so paths are relative to it. Most checks read the loaded
 * data without stepping a frame; the skeleton test builds real objects.
 */
#include "AnimTestUtil.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Transform.h"

#include <filesystem>

using namespace engine;

namespace {

class AnimAssetsTest : public AnimTest {
protected:
    void SetUp() override { Start(ROOKMARCH_SOURCE_DIR "/assets"); }
};

// Searches the first layer only and gives null for an unknown name. The pointer refers into the
// controller, so the caller has to keep the controller loaded while using it.
const AnimatorState* FindState(const AnimatorController& c, std::string_view name) {
    const int i = c.layers[0].FindState(name);
    return i < 0 ? nullptr : &c.layers[0].states[i];
}

}  // namespace

TEST_F(AnimAssetsTest, EveryClipAndControllerLoads) {
    int n = 0;
    for (const char* dir : {"anim/clips", "anim/controllers"}) {
        // Lists the directory itself, so a newly added asset is covered without touching the test.
        // Every entry directly inside must load as that directory's type; subdirectories are not
        // descended into.
        for (const auto& f : std::filesystem::directory_iterator(std::string(ROOKMARCH_SOURCE_DIR "/assets/") + dir)) {
            const std::string path = std::string(dir) + "/" + f.path().filename().string();
            SCOPED_TRACE(path);
            if (std::string(dir) == "anim/clips") EXPECT_NO_THROW(AssetDatabase::Get().Load<AnimationClip>(path));
            else EXPECT_NO_THROW(AssetDatabase::Get().Load<AnimatorController>(path));
            ++n;
        }
    }
    // Guards against an empty or misplaced directory, where the loop would pass without loading
    // anything.
    EXPECT_GE(n, 19);
}

TEST_F(AnimAssetsTest, CharacterControllerWiresTheWholeVocabulary) {
    auto c = AssetDatabase::Get().Load<AnimatorController>("anim/controllers/character.json");
    const std::pair<const char*, AnimatorParameterType> vocabulary[] = {
        {"HorizontalSpeed", AnimatorParameterType::Float}, {"VerticalSpeed", AnimatorParameterType::Float},
        {"IsGrounded", AnimatorParameterType::Bool},       {"Attack", AnimatorParameterType::Bool},
        {"W_attack", AnimatorParameterType::Bool},         {"AttackID", AnimatorParameterType::Int},
        {"Win", AnimatorParameterType::Trigger},           {"WinID", AnimatorParameterType::Int},
        {"Falling", AnimatorParameterType::Bool},          {"Upgrade", AnimatorParameterType::Trigger},
        {"UpgradeID", AnimatorParameterType::Int},         {"W_value", AnimatorParameterType::Float},
    };
    for (const auto& [name, type] : vocabulary) {
        SCOPED_TRACE(name);
        const int i = c->FindParameter(Animator::StringToHash(name));
        // Stops here for a missing name, because the index is used on the parameter list next.
        ASSERT_GE(i, 0);
        EXPECT_EQ(c->parameters[i].type, type);
        // Every parameter is read by some transition or blend.
        bool used = false;
        for (const AnimatorState& s : c->layers[0].states) {
            // Blends and conditions refer to parameters by index, so usage is found by comparing
            // with i. Any-state transitions are kept on the layer, apart from the states, and need
            // their own loop below; a parameter read only there still counts.
            used |= s.blendParameter == i;
            for (const auto& t : s.transitions)
                for (const auto& cond : t.conditions) used |= cond.parameter == i;
        }
        for (const auto& t : c->layers[0].anyStateTransitions)
            for (const auto& cond : t.conditions) used |= cond.parameter == i;
        EXPECT_TRUE(used);
    }
    for (const char* s : {"Attack 0", "Attack 1", "W_Attack 0", "W_Attack 1"}) {
        SCOPED_TRACE(s);
        const AnimatorState* st = FindState(*c, s);
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->tag, "Attack");
        EXPECT_FALSE(st->loop) << "each swing is a new entry";
    }
    for (const char* s : {"Win 1", "Win 2", "Upgrade 0", "Upgrade 1", "Upgrade 2", "Falling", "Jump", "Air"})
        EXPECT_NE(FindState(*c, s), nullptr) << s;
}

TEST_F(AnimAssetsTest, RunStepsWithBothFeetAndTheBossStrikesAtImpact) {
    auto run = AssetDatabase::Get().Load<AnimationClip>("anim/clips/run.json");
    // The count is asserted before the events are indexed. Their order matters too: the left step
    // has to come first in the list.
    ASSERT_EQ(run->events.size(), 2u);
    EXPECT_EQ(run->events[0].function, "LeftFootStepEvent");
    EXPECT_EQ(run->events[1].function, "RightFootStepEvent");
    auto boss = AssetDatabase::Get().Load<AnimatorController>("anim/controllers/boss.json");
    const AnimatorState* attack = FindState(*boss, "Attack");
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->tag, "Attack");
    // A state holds an index into its controller's clip list, not the clip itself.
    const AnimationClip& clip = *boss->clips[attack->clip];
    ASSERT_EQ(clip.events.size(), 1u);
    EXPECT_EQ(clip.events[0].function, "OnAttackEvent");
    // Relative to the clip's length, so retiming the whole clip keeps the test valid: in a 1.5 s
    // clip the strike must come after 0.6 s.
    EXPECT_GT(clip.events[0].time, 0.4f * clip.length) << "after the wind-up";
}

TEST_F(AnimAssetsTest, HumanoidSkeletonHasEveryBoneAndReusesSpelledOutOnes) {
    GameObject* go = GameObject::Create("Man");
    GameObject* hips = GameObject::Create("Hips", go->transform());
    // Hips exists before BuildOnto runs, so the builder has to find it by name and adopt it
    // instead of creating a second one.
    hips->transform()->SetLocalPosition({0, 0.92f, 0});  // spelled-out bones keep their own pose
    auto desc = AssetDatabase::Get().Load<SkeletonDescription>("anim/skeletons/humanoid.json");
    Skeleton* s = Skeleton::BuildOnto(go, desc);
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const auto bone = static_cast<HumanBodyBones>(i);
        SCOPED_TRACE(std::string(HumanBoneName(bone)));
        ASSERT_NE(s->GetBone(bone), nullptr);
        EXPECT_EQ(s->GetBone(bone)->gameObject()->name(), HumanBoneName(bone));
    }
    EXPECT_EQ(s->GetBone(HumanBodyBones::Hips), hips->transform()) << "a bone the template spelled out is kept";
    EXPECT_EQ(s->GetBone(HumanBodyBones::LeftFoot)->parent(), s->GetBone(HumanBodyBones::LeftLowerLeg));
    // The root is never moved, so world heights are heights above its origin: the foot must lie
    // between 0.01 and 0.07, the head above 1.4.
    EXPECT_NEAR(s->GetBone(HumanBodyBones::LeftFoot)->position().y, 0.04f, 0.03f);
    EXPECT_GT(s->GetBone(HumanBodyBones::Head)->position().y, 1.4f);
}

TEST_F(AnimAssetsTest, ArmedCharactersLandAndCelebrateBackIntoArmedLocomotion) {
    auto c = AssetDatabase::Get().Load<AnimatorController>("anim/controllers/character.json");
    const AnimatorLayer& layer = c->layers[0];
    const int armedLoco = layer.FindState("W_Locomotion");
    const int loco = layer.FindState("Locomotion");
    const int wValue = c->FindParameter(Animator::StringToHash("W_value"));
    // Both indices must be real before they are compared with transition destinations below.
    ASSERT_GE(armedLoco, 0);
    ASSERT_GE(loco, 0);
    for (const char* name : {"Jump", "Air", "Falling", "Upgrade 0", "Upgrade 1", "Upgrade 2"}) {
        SCOPED_TRACE(name);
        const AnimatorState* s = FindState(*c, name);
        ASSERT_NE(s, nullptr);
        // The armed way back comes first, so a sword never blends through the bare-handed idle.
        int armedAt = -1, plainAt = -1;
        // Records the list position of the first transition to each locomotion state. Armed at 0
        // and plain at 1 passes; the reverse fails, and so does a state that lacks either one.
        for (size_t i = 0; i < s->transitions.size(); ++i) {
            const auto& t = s->transitions[i];
            if (t.destination == armedLoco && armedAt < 0) {
                armedAt = static_cast<int>(i);
                bool needsWeapon = false;
                // One condition requiring W_value to be greater than some threshold is enough;
                // other conditions may stand beside it.
                for (const auto& cond : t.conditions)
                    needsWeapon |= cond.parameter == wValue && cond.mode == AnimatorConditionMode::Greater;
                EXPECT_TRUE(needsWeapon);
            }
            if (t.destination == loco && plainAt < 0) plainAt = static_cast<int>(i);
        }
        ASSERT_GE(armedAt, 0);
        ASSERT_GE(plainAt, 0);
        EXPECT_LT(armedAt, plainAt);
    }
}
