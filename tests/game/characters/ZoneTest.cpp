// Track zones reacting to crowd members that walk into their trigger volumes.
#include "CharacterTestFixture.h"

#include "engine/anim/Animator.h"
#include "engine/core/AssetDatabase.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/characters/ColliderArea.h"
#include "game/characters/TriggerController.h"

using engine::GameObject;
using engine::Vec3;
using rookmarch::controller::ColliderArea;
using rookmarch::controller::TriggerController;
using Stridewell::MoveType;

namespace {

// Fixture with real trigger volumes and capsules. Zones write their restriction to the shared
// run_.input, so it has to exist before a walker reaches one.
class ZoneTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        engine::PhysicsWorld::Install();
        run_.input = GameObject::Create("PlayerInput")->AddComponent<Stridewell::PlayerInput>();
    }

    // A trigger box of 2 x 2 x 2 around `at`.
    GameObject* Zone(Vec3 at) {
        GameObject* go = GameObject::Create("Zone");
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = true;
        return go;
    }

    // The tag decides whether a zone reacts: "Player" counts as a crowd member, while "Enemy" is
    // used for those it must ignore.
    engine::CharacterController* Walker(const char* tag, Vec3 at) {
        GameObject* go = GameObject::Create(tag);
        go->SetTag(tag);
        go->transform()->SetPosition(at);
        auto* capsule = go->AddComponent<engine::CharacterController>();
        capsule->radius = 0.4f;
        capsule->height = 1.8f;
        return capsule;
    }

    // Moves the capsule step by step to `to`.
    void WalkTo(engine::CharacterController* c, Vec3 to, int steps = 10) {
        const Vec3 from = c->transform()->position();
        for (int i = 0; i < steps; ++i) {
            // Each move is an equal share of the way: 5 units in 10 moves is 0.5 at a time, too
            // short to jump over a box 2 deep. The steps after it let physics notice the overlap.
            c->Move((to - from) / static_cast<float>(steps));
            Step(2);
        }
    }
};

}  // namespace

TEST_F(ZoneTest, CrowdMemberEnteringAZoneSetsItsRestriction) {
    Zone({0, 0, 5})->AddComponent<ColliderArea>()->moveType = MoveType::StopRight;
    engine::CharacterController* member = Walker("Player", {0, 0, 0});
    // The zone covers z from 4 to 6 and the walker starts at 0, so the restriction must still be
    // unset here.
    Step(2);
    EXPECT_EQ(run_.input->moveType, MoveType::None);
    WalkTo(member, {0, 0, 5});
    EXPECT_EQ(run_.input->moveType, MoveType::StopRight);
}

TEST_F(ZoneTest, OthersLeaveTheRestrictionAlone) {
    Zone({0, 0, 5})->AddComponent<ColliderArea>()->moveType = MoveType::StopAll;
    WalkTo(Walker("Enemy", {0, 0, 0}), {0, 0, 5});
    EXPECT_EQ(run_.input->moveType, MoveType::None);
}

namespace {

// A trap plate inside a trigger zone, wired to one animator that starts switched off, so that
// firing can be seen by its being enabled.
class TrapPlateTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        engine::AssetDatabase::Get().SetRoot(ROOKMARCH_FIXTURES_DIR "/characters");
        GameObject* zone = Zone({0, 0, 5});
        // A child of the zone, so the plate's sinking is measured in the zone's local space.
        GameObject* plate = GameObject::Create("Plate", zone->transform());
        plate_ = plate->transform();
        GameObject* trap = GameObject::Create("Trap");
        trap_ = trap->AddComponent<engine::Animator>();
        trap_->SetController("anim/trap.json");
        trap_->SetEnabled(false);
        controller_ = zone->AddComponent<TriggerController>();
        controller_->trigger = plate_;
        controller_->animators.push_back(trap_);
    }

    engine::Transform* plate_ = nullptr;
    engine::Animator* trap_ = nullptr;
    TriggerController* controller_ = nullptr;
};

}  // namespace

TEST_F(TrapPlateTest, FirstCrowdMemberSinksThePlateAndRestartsTheTraps) {
    // The trap had been left mid-swing: rebinding must bring it back to its default state.
    trap_->SetBool("Armed", true);
    // Advanced by hand because the animator is disabled at this point.
    trap_->Advance(0.1f);
    ASSERT_TRUE(trap_->GetCurrentAnimatorStateInfo(0).IsName("Swing"));

    WalkTo(Walker("Player", {0, 0, 0}), {0, 0, 5});
    EXPECT_TRUE(controller_->isTrigger);
    EXPECT_TRUE(trap_->enabled());
    EXPECT_FALSE(trap_->GetBool("Armed"));
    EXPECT_TRUE(trap_->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
    Step(30);  // half a second: the 0.25 s sink is over
    // The plate moves along its local z axis, not y.
    EXPECT_NEAR(plate_->localPosition().z, -0.26f, 1e-4f);
}

TEST_F(TrapPlateTest, PlateFiresOnceAndOnlyForTheCrowd) {
    WalkTo(Walker("Enemy", {0, 0, 0}), {0, 0, 5});
    EXPECT_FALSE(controller_->isTrigger);
    EXPECT_FALSE(trap_->enabled());

    // Both members end inside the box, which spans x from -1 to 1, but each comes from its own
    // side.
    WalkTo(Walker("Player", {2, 0, 0}), {0.5f, 0, 5});
    ASSERT_TRUE(controller_->isTrigger);
    // Without this a second firing would leave no trace, because the trap would be enabled
    // already.
    trap_->SetEnabled(false);  // a trap switched off again by its own logic
    WalkTo(Walker("Player", {-2, 0, 0}), {-0.5f, 0, 5});
    EXPECT_FALSE(trap_->enabled());  // the second member changed nothing
}
