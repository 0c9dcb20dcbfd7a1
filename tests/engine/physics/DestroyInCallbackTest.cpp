// Objects destroyed at once (DestroyImmediate) from inside the physics callbacks they are receiving.

#include "PhysicsTestFixture.h"

#include "engine/core/Ref.h"

using namespace engine;

namespace {

// Destroys an object at once from a physics callback, then goes on using itself.
class Vanisher : public Component {
public:
    GameObject* victim = nullptr;  // null: its own object
    int calls = 0;
    void OnTriggerEnter(Collider&) override { Vanish(); }
    void OnControllerColliderHit(const ControllerColliderHit& hit) override {
        if (hit.gameObject->name() == "Wall") Vanish();
    }
    void Vanish() {
        DestroyImmediate(victim ? victim : gameObject());
        ++calls;
    }
};

// A motor: moves in FixedUpdate and reads the capsule after the move, when a hit callback may have
// destroyed the whole object.
class Motor : public Component {
public:
    Vec3 motion{0.0f};
    int moves = 0;
    bool grounded = false;
    void FixedUpdate() override {
        CharacterController* cc = GetComponent<CharacterController>();
        cc->Move(motion);
        grounded = cc->isGrounded();
        ++moves;
    }
};

}  // namespace

TEST_F(PhysicsTest, DestroyImmediateInsideOnTriggerEnterIsSafe) {
    struct Case {
        const char* what;
        bool zoneDestroysItself;  // else the fighter destroys itself
    };
    for (const Case c : {Case{"the trigger's own object", true}, Case{"the entering fighter", false}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Floor();
        GameObject* zone = Box("Zone", {0, 1, 0}, {4, 2, 4}, "Trigger", true);
        CharacterController* cc = Capsule("Fighter", {0, 0.1f, 0});
        GameObject* fighter = cc->gameObject();
        GameObject* doomed = c.zoneDestroysItself ? zone : fighter;
        GameObject* survivor = c.zoneDestroysItself ? fighter : zone;
        auto* vanisher = doomed->AddComponent<Vanisher>();
        doomed->AddComponent<PhysicsRecorder>();
        auto* seen = survivor->AddComponent<PhysicsRecorder>();
        Ref<GameObject> doomedRef(doomed);
        Step();
        EXPECT_FALSE(doomedRef) << "freed once the trigger events were sent";
        EXPECT_EQ(world->triggerOverlapCount(), 0);
        // The trigger's side is told first: destroying the zone there cancels the fighter's enter.
        EXPECT_EQ(seen->lines.size(), c.zoneDestroysItself ? 0u : 1u);
        Step(5);
        EXPECT_EQ(seen->Count(c.zoneDestroysItself ? "Exit:Zone" : "Exit:Fighter"), 0) << "no exit from a destroyed one";
        (void)vanisher;
    }
}

TEST_F(PhysicsTest, DestroyImmediateInsideOnControllerColliderHitIsSafe) {
    struct Case {
        const char* what;
        bool destroyWall;  // else the capsule's own object
    };
    for (const Case c : {Case{"the capsule's own object", false}, Case{"the wall it bumped", true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Floor();
        GameObject* wall = Box("Wall", {0, 2, 1.2f}, {10, 4, 1});  // face at z = 0.7
        CharacterController* cc = Capsule("Fighter", {0, 0.1f, 0});
        GameObject* fighter = cc->gameObject();
        auto* motor = fighter->AddComponent<Motor>();
        motor->motion = {0, -0.05f, 0.1f};
        fighter->AddComponent<Vanisher>()->victim = c.destroyWall ? wall : nullptr;
        auto* rec = fighter->AddComponent<PhysicsRecorder>();  // reads the hit after the vanisher
        Ref<GameObject> fighterRef(fighter), wallRef(wall);
        Step(10);
        if (c.destroyWall) {
            EXPECT_FALSE(wallRef);
            ASSERT_TRUE(fighterRef);
            EXPECT_EQ(rec->Count("Hit:Wall"), 1) << "later components still get the hit that destroyed the wall";
            EXPECT_GT(fighter->transform()->position().z, 0.5f) << "the way is clear afterwards";
            EXPECT_EQ(motor->moves, 10);
        } else {
            EXPECT_FALSE(fighterRef) << "freed once the motor's FixedUpdate returned";
            EXPECT_TRUE(wallRef);
        }
    }
}
