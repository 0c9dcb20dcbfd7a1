/*
 * Checks how a member's sword and shield models follow the indices in the user data. An index is
 * written there, the data manager's callback is fired, and each active member's ItemController
 * mounts the model in its hand and sets the weapon flag of the animation layer. The data manager
 * instance and the object pool are shared state, so they are set up before each test and cleared
 * after it. A member also reads the indices while it is being activated, so tests that want it
 * armed from the start write them before building it.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/characters/CharacterAnimator.h"
#include "game/characters/ItemController.h"
#include "game/data/DataManager.h"
#include "game/data/GameConfig.h"
#include "game/effects/ObjectPool.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using rookmarch::controller::ItemController;
using rookmarch::managers::DataManager;

// A registered data manager (not woken: no tables needed) with two swords and one shield.
class ItemControllerTest : public support::HeadlessEngineTest {
protected:
    ItemControllerTest() : HeadlessEngineTest({.assetRoot = support::FixturesDir("anim"), .scene = "items"}) {}

    void SetUp() override {
        HeadlessEngineTest::SetUp();
        // The pool is static and outlives a test. Clearing it at both ends keeps models of a
        // destroyed scene from being handed to the next test.
        ObjectPool::Clear();
        engine::GameObject* dmObject = engine::GameObject::Create("DataManager");
        dmObject->SetActive(false);
        dm = dmObject->AddComponent<DataManager>();
        auto config = std::make_shared<rookmarch::util::GameConfig>();
        // Valid sword indices are therefore 0 and 1, and the only valid shield index is 0; the
        // tests below count on these lengths.
        config->swordPrefabs = {{"templates/sword_0.json"}, {"templates/sword_1.json"}};
        config->shieldPrefabs = {{"templates/shield_0.json"}};
        dm->gameConfig = config;
        // The manager's object is inactive, so the instance is set by hand. It must be in place
        // before Member activates an ItemController.
        DataManager::Instance = dm;
    }
    void TearDown() override {
        // The instance is dropped before the engine goes down, so it does not outlive the
        // component it refers to.
        DataManager::Instance.Reset();
        ObjectPool::Clear();
        HeadlessEngineTest::TearDown();
    }

    engine::GameObject* Member() {
        engine::GameObject* go = engine::GameObject::Create("Member");
        // Activation comes last, because ItemController needs the hand bones and the animation
        // layer when it mounts what the user data asks for.
        go->SetActive(false);
        engine::Skeleton::BuildOnto(go, engine::AssetDatabase::Get().Load<engine::SkeletonDescription>("skeletons/hands.json"));
        go->AddComponent<engine::Animator>()->SetController("controllers/loop_attack.json");
        go->AddComponent<Stridewell::CharacterAnimator>();
        go->AddComponent<ItemController>();
        go->SetActive(true);
        return go;
    }
    // Plays one upgrade: both indices are written first and the callback is fired once, so members
    // see the new pair together. An index of -1 stands for no item.
    void Upgrade(int sword, int shield) {
        dm->userData().SwordIndex = sword;
        dm->userData().ShieldIndex = shield;
        dm->UpdateStatCallback.Invoke();
    }
    static int Children(engine::Transform* t) { return t->childCount(); }

    DataManager* dm = nullptr;
};

TEST_F(ItemControllerTest, NothingMountedWithoutProgress) {
    engine::GameObject* go = Member();
    auto* items = go->GetComponent<ItemController>();
    EXPECT_FALSE(items->currentSword);
    EXPECT_FALSE(items->currentShield);
    // The value -1 means that no model has been mounted yet; a real index starts at 0.
    EXPECT_EQ(items->swordCurrentIndex, -1);
    EXPECT_FALSE(go->GetComponent<Stridewell::CharacterAnimator>()->hasWeapon);
    EXPECT_FLOAT_EQ(go->GetComponent<engine::Animator>()->GetFloat("W_value"), 0.0f);
}

// Goes from index 0 to 1 and back to 0 on one character while a second one watches the same
// upgrades. Models are kept per character and index, so going back must wake the first sword
// rather than load another.
TEST_F(ItemControllerTest, SwordModelsAreReusedPerCharacterAndIndex) {
    dm->userData().SwordIndex = 0;
    engine::GameObject* a = Member();
    engine::GameObject* b = Member();
    auto* ia = a->GetComponent<ItemController>();
    engine::Transform* hand = a->GetComponent<engine::Animator>()->GetBoneTransform(engine::HumanBodyBones::RightHand);
    ASSERT_NE(hand, nullptr);
    engine::GameObject* first = ia->currentSword.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "sword_0");
    EXPECT_EQ(first->transform()->parent(), hand) << "mounted in the right hand";
    EXPECT_TRUE(a->GetComponent<Stridewell::CharacterAnimator>()->hasWeapon);
    EXPECT_FLOAT_EQ(a->GetComponent<engine::Animator>()->GetFloat("W_value"), 1.0f);

    Upgrade(1, -1);
    engine::GameObject* second = ia->currentSword.Get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), "sword_1");
    EXPECT_FALSE(first->activeSelf()) << "the old model waits in the pool";
    Upgrade(0, -1);
    EXPECT_EQ(ia->currentSword.Get(), first) << "back to index 0: the same model";
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    // The count includes the inactive sword_1, so a third child would mean that sword_0 had been
    // created again.
    EXPECT_EQ(Children(hand), 2) << "one model per index, none created twice";
    // The other character never gets a's models.
    EXPECT_NE(b->GetComponent<ItemController>()->currentSword.Get(), first);
    EXPECT_NE(b->GetComponent<ItemController>()->currentSword.Get(), second);
}

TEST_F(ItemControllerTest, ShieldNeverTouchesTheWeaponFlag) {
    engine::GameObject* go = Member();
    auto* anim = go->GetComponent<Stridewell::CharacterAnimator>();
    auto* items = go->GetComponent<ItemController>();
    anim->SetWeapon(true);  // as if a sword were held
    // The test calls UpdateShield directly and does not fire the callback. A full upgrade would
    // also run the sword's side, which has a say in the flag set by hand above.
    dm->userData().ShieldIndex = 0;
    items->UpdateShield();
    ASSERT_TRUE(items->currentShield);
    EXPECT_EQ(items->currentShield->transform()->parent(),
              go->GetComponent<engine::Animator>()->GetBoneTransform(engine::HumanBodyBones::LeftHand));
    EXPECT_TRUE(anim->hasWeapon);
    dm->userData().ShieldIndex = -1;
    items->UpdateShield();
    EXPECT_TRUE(anim->hasWeapon) << "an empty shield slot leaves the flag alone";
    EXPECT_TRUE(items->currentShield) << "and keeps what is mounted";
}

TEST_F(ItemControllerTest, DeactivatedMemberStopsFollowingUpgrades) {
    engine::GameObject* go = Member();
    go->SetActive(false);
    Upgrade(1, 0);
    // The upgrade went out while the member was inactive, so its index is still the starting -1.
    EXPECT_EQ(go->GetComponent<ItemController>()->swordCurrentIndex, -1);
    go->SetActive(true);
    // The same upgrade is fired again after reactivation and now arrives, which shows that the
    // member has started listening again.
    Upgrade(1, 0);
    EXPECT_EQ(go->GetComponent<ItemController>()->swordCurrentIndex, 1);
    EXPECT_EQ(go->GetComponent<ItemController>()->shieldCurrentIndex, 0);
}

}  // namespace

namespace {

TEST_F(ItemControllerTest, IndexOutsideTheListKeepsTheModelsAndTheCrowdUpdating) {
    dm->userData().SwordIndex = 0;
    dm->userData().ShieldIndex = 0;
    engine::GameObject* a = Member();
    engine::GameObject* b = Member();
    auto* ia = a->GetComponent<ItemController>();
    auto* ib = b->GetComponent<ItemController>();
    engine::GameObject* swordA = ia->currentSword.Get();
    engine::GameObject* shieldA = ia->currentShield.Get();
    ASSERT_NE(swordA, nullptr);
    ASSERT_NE(shieldA, nullptr);

    // The capture starts after both members are built, so it holds only what the upgrades below
    // write.
    engine::LogCapture log;
    // Three upgrades reach two members, so each bad index is met six times, yet each list is
    // reported only once.
    for (int i = 0; i < 3; ++i) Upgrade(5, 7);  // both lists are shorter
    EXPECT_EQ(log.Count("swordPrefabs"), 1) << "reported once for the whole crowd";
    EXPECT_EQ(log.Count("shieldPrefabs"), 1);
    EXPECT_EQ(log.Count("SwordIndex 5"), 1);
    for (engine::GameObject* go : {a, b}) {
        auto* items = go->GetComponent<ItemController>();
        ASSERT_TRUE(items->currentSword);
        EXPECT_TRUE(items->currentSword->activeSelf()) << "the old sword stays in the hand";
        EXPECT_TRUE(items->currentShield->activeSelf());
        // The current index stays at the last one that worked. Were it moved to 5, it would no
        // longer match the sword in the hand.
        EXPECT_EQ(items->swordCurrentIndex, 0);
        EXPECT_EQ(items->shieldCurrentIndex, 0);
        EXPECT_TRUE(go->GetComponent<Stridewell::CharacterAnimator>()->hasWeapon);
    }

    // A good index again: every member follows, the first one's old models come back from nothing.
    Upgrade(1, 0);
    EXPECT_EQ(ia->currentSword->name(), "sword_1");
    EXPECT_EQ(ib->currentSword->name(), "sword_1");
    EXPECT_EQ(ia->currentShield.Get(), shieldA);
    Upgrade(0, 0);
    EXPECT_EQ(ia->currentSword.Get(), swordA);
    EXPECT_TRUE(swordA->activeSelf());
}

TEST_F(ItemControllerTest, BadIndexOnABareMemberLeavesItUnarmedUntilTheIndexIsGood) {
    // The list holds two swords, so 2 is the first index past its end.
    dm->userData().SwordIndex = 2;
    // Here the capture must start before Member, because the bad index is already met while the
    // member is activated.
    engine::LogCapture log;
    engine::GameObject* go = Member();
    auto* items = go->GetComponent<ItemController>();
    auto* anim = go->GetComponent<Stridewell::CharacterAnimator>();
    EXPECT_EQ(log.Count("swordPrefabs"), 1);
    EXPECT_FALSE(items->currentSword);
    EXPECT_FALSE(anim->hasWeapon) << "no sword in the hand, no sword swings";
    EXPECT_FLOAT_EQ(go->GetComponent<engine::Animator>()->GetFloat("W_value"), 0.0f);

    // The failed first try must not block later ones: a good index mounts the sword and only then
    // raises the weapon flag.
    Upgrade(1, -1);
    ASSERT_TRUE(items->currentSword);
    EXPECT_EQ(items->currentSword->name(), "sword_1");
    EXPECT_TRUE(anim->hasWeapon);
}

}  // namespace
