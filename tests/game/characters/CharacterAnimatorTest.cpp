/*
 * Drives the character animation layer frame by frame in a headless engine and checks what it
 * writes to the animator and how many hits the fighter's controller gets. A test first restarts
 * the engine on an asset root, then builds a fighter, then calls the layer and steps frames, since
 * state changes and hits show up only as frames pass. Hits arrive as calls to
 * HitCounter::TakeDamage, and the tests read that counter back. Tests on the full character
 * controller look at timing and states, while those on the small looping controller look at
 * parameters and the one-hit rule.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/CharacterAnimatorParamId.h"
#include "game/characters/Controller.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A fighter that only counts its hit moments.
class HitCounter : public Stridewell::Controller {
public:
    int hits = 0;
    void Init() override {}
    void OnCharacterUpdate() override {}
    void OnCharacterFixedUpdate() override {}
    void Death() override {}
    void ReceiveDamage(int) override {}
    void Attack() override {}
    // One call stands for one landed swing of this fighter; the tests compare the count with the
    // attack states entered.
    void TakeDamage() override { ++hits; }
    void Win() override {}
};

}  // namespace

ENGINE_REGISTER_COMPONENT(HitCounter, "tests.anim.HitCounter", Stridewell::Controller) {}

namespace {

class CharacterAnimatorTest : public support::HeadlessEngineTest {
protected:
    // The asset root stays empty because each test picks its own through Start. The seed matters
    // to the tests that count random draws, such as the swing variants and the win ids.
    CharacterAnimatorTest() : HeadlessEngineTest({.assetRoot = "", .seed = 5, .scene = "anim"}) {}

    // Each test starts on the assets it needs.
    void Start(const std::string& root) { Restart(root); }
    // A fighter with a humanoid (or stick) skeleton, an animator, a hit counter and the animation layer.
    engine::GameObject* Fighter(const std::string& skeleton, const std::string& controller) {
        engine::GameObject* go = engine::GameObject::Create("Fighter");
        // The object stays inactive while it is put together, so its components start only once
        // the skeleton, the animator's controller and the hit counter are all there.
        go->SetActive(false);
        engine::Skeleton::BuildOnto(go, engine::AssetDatabase::Get().Load<engine::SkeletonDescription>(skeleton));
        go->AddComponent<engine::Animator>()->SetController(controller);
        go->AddComponent<HitCounter>();
        go->AddComponent<Stridewell::CharacterAnimator>();
        go->SetActive(true);
        return go;
    }
    static Stridewell::CharacterAnimator& Layer(engine::GameObject* go) {
        return *go->GetComponent<Stridewell::CharacterAnimator>();
    }
    static engine::Animator& Anim(engine::GameObject* go) { return *go->GetComponent<engine::Animator>(); }
    static int Hits(engine::GameObject* go) { return go->GetComponent<HitCounter>()->hits; }
};

TEST_F(CharacterAnimatorTest, OneHitPerEntryIntoAnAttackState) {
    Start(ROOKMARCH_SOURCE_DIR "/assets");
    for (bool armed : {false, true}) {
        SCOPED_TRACE(armed ? "with a sword" : "bare hands");
        engine::GameObject* go = Fighter("anim/skeletons/humanoid.json", "anim/controllers/character.json");
        Layer(go).SetWeapon(armed);
        Step(20);
        Layer(go).BeginAttack();
        // A prevHash of 0 means that the last frame was not in an attack state, so the first
        // attack frame counts as an entry.
        int entries = 0, prevHash = 0;
        float prevTime = 0.0f;
        const std::string swing = armed ? "W_Attack " : "Attack ";
        int variants[2] = {0, 0};
        // This is 300 frames, or five seconds at 60 frames a second. With swings of about 36
        // frames there is room for roughly eight entries, which is why at least seven are expected
        // below.
        for (int f = 0; f < 60 * 5; ++f) {
            Step();
            const engine::AnimatorStateInfo info = Anim(go).GetCurrentAnimatorStateInfo(0);
            // An entry shows in one of two ways: the state differs from the last frame's, or the
            // same state's time has jumped back. With an unchanged hash, 0.95 followed by 0.02 is
            // a new swing, while 0.40 followed by 0.43 is the same one going on.
            if (info.IsTag("Attack") && (info.fullPathHash != prevHash || info.normalizedTime < prevTime)) {
                ++entries;
                // The prefix ends in a space, so the names become "Attack 0" or "W_Attack 1". An
                // entry into a swing of the wrong weapon raises neither counter, and the sum below
                // then falls short of entries.
                for (int id : {0, 1}) variants[id] += info.IsName(swing + std::to_string(id)) ? 1 : 0;
            }
            prevHash = info.IsTag("Attack") ? info.fullPathHash : 0;
            prevTime = info.normalizedTime;
        }
        Step();  // the hit of an entry comes in the next frame's update
        EXPECT_GE(entries, 7) << "swings of about 0.6 s follow each other";
        EXPECT_EQ(Hits(go), entries);
        // Each hit draws the next swing, so both variants of the loop come up.
        EXPECT_EQ(variants[0] + variants[1], entries) << "every swing is one of the two " << swing << "states";
        EXPECT_GT(variants[0], 0);
        EXPECT_GT(variants[1], 0);
        Layer(go).EndAttack();
        Step(30);
        EXPECT_FALSE(Anim(go).GetCurrentAnimatorStateInfo(0).IsTag("Attack"));
        // The count is taken only after the attack state has been left, so the hit of a last swing
        // still running at EndAttack cannot disturb the comparison.
        const int after = Hits(go);
        Step(60);
        EXPECT_EQ(Hits(go), after) << "no hits once the loop ended";
        engine::Destroy(go);
        Step();
    }
}

// The record of a hit belongs to the entry into the attack state, not to the call of BeginAttack.
// Toggling the loop inside one swing must add no hit, while a real new entry must hit again even
// though the last loop ended right on its hit.
TEST_F(CharacterAnimatorTest, ALoopEndedRightAfterItsHitHitsOnItsNextFirstSwing) {
    Start(ROOKMARCH_SOURCE_DIR "/assets");
    engine::GameObject* go = Fighter("anim/skeletons/humanoid.json", "anim/controllers/character.json");
    Stridewell::CharacterAnimator& layer = Layer(go);
    Step(10);
    layer.BeginAttack();
    // Stepping single frames stops the test on the very frame of the first hit, so the toggle
    // below falls early in the swing. The limit of 30 ends the loop if no hit ever comes.
    for (int f = 0; f < 30 && Hits(go) == 0; ++f) Step();
    ASSERT_EQ(Hits(go), 1);

    // Stopped and restarted in the same frame: the swing goes on, and it has had its hit.
    layer.EndAttack();
    layer.BeginAttack();
    Step(8);  // still inside the first fifth of the swing
    EXPECT_EQ(Hits(go), 1) << "one hit per entry, however the loop is toggled";

    // Stopped for good right after a hit (the target died, the next one is far off)...
    Step(30);
    const int before = Hits(go);
    // The limit of 40 frames is a little longer than one swing of about 36, so a running loop must
    // reach its next hit within it.
    for (int f = 0; f < 40 && Hits(go) == before; ++f) Step();
    ASSERT_EQ(Hits(go), before + 1);
    layer.EndAttack();
    Step(30);
    // The attack state has to be left first. Otherwise the next BeginAttack would only carry on
    // the old entry, as in the first half, and no new hit would be due.
    ASSERT_FALSE(Anim(go).GetCurrentAnimatorStateInfo(0).IsTag("Attack"));
    // ...and started again: the first swing of the new loop lands.
    layer.BeginAttack();
    Step(12);  // entry and a fifth of a 0.6 s swing
    EXPECT_EQ(Hits(go), before + 2);
}

// The fixture's attack state loops on itself without being entered again, so its time runs on past
// 1. A hit rule that looked only at the fraction within the loop would hit once per pass, about
// four times here, instead of once.
TEST_F(CharacterAnimatorTest, LoopingAttackStateNotReenteredHitsOnce) {
    Start(ROOKMARCH_FIXTURES_DIR "/anim");
    engine::GameObject* go = Fighter("skeletons/stick.json", "controllers/loop_attack.json");
    Layer(go).BeginAttack();
    Step(60 * 4);  // four passes of the loop
    EXPECT_TRUE(Anim(go).GetCurrentAnimatorStateInfo(0).IsTag("Attack"));
    // A value above 3.5 shows that the time kept growing across the passes; a new entry would have
    // brought it back towards 0 and allowed another hit.
    EXPECT_GT(Anim(go).GetCurrentAnimatorStateInfo(0).normalizedTime, 3.5f);
    EXPECT_EQ(Hits(go), 1);
}

// The test changes animator parameters behind the layer's back and uses them as probes: if a call
// is meant to do nothing, the planted value survives it. No frame is stepped, so only the calls
// themselves can change the values.
TEST_F(CharacterAnimatorTest, BeginAndEndAttackAreIdempotent) {
    Start(ROOKMARCH_FIXTURES_DIR "/anim");
    engine::GameObject* go = Fighter("skeletons/stick.json", "controllers/loop_attack.json");
    Stridewell::CharacterAnimator& layer = Layer(go);
    engine::Animator& anim = Anim(go);

    anim.SetBool("Attack", true);
    layer.EndAttack();  // no attack running: touches nothing
    EXPECT_TRUE(anim.GetBool("Attack"));
    anim.SetBool("Attack", false);

    layer.BeginAttack();
    EXPECT_TRUE(layer.isAttacking);
    EXPECT_TRUE(anim.GetBool("Attack"));
    anim.SetBool("Attack", false);
    // The swings use variants 0 and 1, so a fresh draw could not produce 7 by chance.
    anim.SetInteger("AttackID", 7);
    layer.BeginAttack();  // running: neither re-draws the variant nor sets the flag
    EXPECT_FALSE(anim.GetBool("Attack"));
    EXPECT_EQ(anim.GetInteger("AttackID"), 7);

    anim.SetBool("Attack", true);
    layer.EndAttack();
    EXPECT_FALSE(anim.GetBool("Attack"));
    // The loop has already ended, so this flag must survive the second EndAttack.
    anim.SetBool("Attack", true);
    layer.EndAttack();
    EXPECT_TRUE(anim.GetBool("Attack"));
}

TEST_F(CharacterAnimatorTest, WeaponSwitchesTheAttackParameter) {
    Start(ROOKMARCH_FIXTURES_DIR "/anim");
    engine::GameObject* go = Fighter("skeletons/stick.json", "controllers/loop_attack.json");
    Layer(go).SetWeapon(true);
    EXPECT_FLOAT_EQ(Anim(go).GetFloat("W_value"), 1.0f);
    Layer(go).BeginAttack();
    EXPECT_TRUE(Anim(go).GetBool("W_attack"));
    EXPECT_FALSE(Anim(go).GetBool("Attack"));
    Layer(go).EndAttack();
    // The loop is ended before the weapon changes. BeginAttack does nothing while an attack runs,
    // so without this the second call would not set the bare-hand flag.
    Layer(go).SetWeapon(false);
    EXPECT_FLOAT_EQ(Anim(go).GetFloat("W_value"), 0.0f);
    Layer(go).BeginAttack();
    EXPECT_TRUE(Anim(go).GetBool("Attack"));
}

TEST_F(CharacterAnimatorTest, WinIdIsOneOrTwoAboutEvenly) {
    Start(ROOKMARCH_SOURCE_DIR "/assets");
    engine::GameObject* go = Fighter("anim/skeletons/humanoid.json", "anim/controllers/character.json");
    int ones = 0, twos = 0;
    for (int i = 0; i < 2000; ++i) {
        // Each call draws the id anew and writes it at once, so 2000 samples need no frames in
        // between.
        Layer(go).Win();
        const int id = Anim(go).GetInteger("WinID");
        ASSERT_TRUE(id == 1 || id == 2) << id;
        (id == 1 ? ones : twos) += 1;
    }
    // For an even draw the standard deviation over 2000 samples is about 22, so a margin of 100 is
    // more than four deviations wide and still catches a lopsided draw.
    EXPECT_NEAR(ones, 1000, 100);
    EXPECT_NEAR(twos, 1000, 100);
    Step(30);
    EXPECT_TRUE(Anim(go).GetCurrentAnimatorStateInfo(0).IsTag("Win"));
}

TEST_F(CharacterAnimatorTest, UpgradeFallingAndFeetDriveTheHumanoid) {
    Start(ROOKMARCH_SOURCE_DIR "/assets");
    engine::GameObject* go = Fighter("anim/skeletons/humanoid.json", "anim/controllers/character.json");
    go->transform()->SetPosition({3, 0, 5});
    Step(2);
    const engine::Vec3 foot = Layer(go).GetFootPosition();
    EXPECT_NEAR(foot.x, 3.0f, 0.05f);
    // The accepted band runs from -0.01 to 0.11, which leaves room for the foot bone sitting
    // slightly above the sole.
    EXPECT_NEAR(foot.y, 0.05f, 0.06f) << "feet stand on the ground";
    EXPECT_LT(Layer(go).GetLeftFootPosition().x, Layer(go).GetRightFootPosition().x) << "left is -x";
    // Each index has its own state, which must be reached within two frames. Nothing is called to
    // end it: the controller has to find its own way back to locomotion within the next 120
    // frames.
    for (int index : {0, 1, 2}) {
        Layer(go).UpgradeAnim(index);
        Step(2);
        EXPECT_TRUE(Anim(go).GetCurrentAnimatorStateInfo(0).IsName("Upgrade " + std::to_string(index)));
        Step(120);
        EXPECT_TRUE(Anim(go).GetCurrentAnimatorStateInfo(0).IsName("Locomotion")) << "back after the celebration";
    }
    Layer(go).SetFalling(true);
    Step(2);
    EXPECT_TRUE(Anim(go).GetCurrentAnimatorStateInfo(0).IsName("Falling"));
    Layer(go).SetFalling(false);
    Step(30);
    EXPECT_TRUE(Anim(go).GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));
    // The id constant must equal the hash of the parameter's name, or writes through it would miss
    // the animator's parameter.
    EXPECT_EQ(Stridewell::CharacterAnimatorParamId::HorizontalSpeed, engine::Animator::StringToHash("HorizontalSpeed"));
}

}  // namespace
