#include "PhysicsTestFixture.h"

#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

class Walker : public Component {
public:
    Vec3 motion{0.0f};
    // Move is called once per fixed step, so motion is a distance per step and not a speed: 0.05 m
    // every 0.02 s is 2.5 m/s.
    void FixedUpdate() override { GetComponent<CharacterController>()->Move(motion); }
};

// Every trigger event of the world in the order sent: "<trigger> > <other>" (only the trigger's side).
std::vector<std::string>* gSent = nullptr;
class SentLog : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Log("+", other); }
    void OnTriggerExit(Collider& other) override { Log("-", other); }

private:
    void Log(const char* how, Collider& other) {
        if (gSent && other.isTrigger) return;  // the other side's copy of the event
        if (gSent) gSent->push_back(how + gameObject()->name() + ">" + other.gameObject()->name());
    }
};

}  // namespace

TEST_F(PhysicsTest, TriggerSendsOneEnterAndOneExitToBothSides) {
    Floor();
    GameObject* gate = Box("Gate", {0, 1, 5}, {4, 2, 1}, "Trigger", true);
    auto* gateRec = gate->AddComponent<PhysicsRecorder>();
    CharacterController* cc = Capsule("Fighter", {0, 0.1f, 0});
    auto* rec = cc->gameObject()->AddComponent<PhysicsRecorder>();
    cc->gameObject()->AddComponent<Walker>()->motion = {0, -0.05f, 0.05f};  // 2.5 m/s
    Step(90);  // 4.5 m: inside
    // The gate spans z = 4.5 to 5.5 and the walker's centre has just reached 4.5. Comparing the
    // whole list also proves that staying inside sends no repeated enter.
    EXPECT_EQ(gateRec->lines, (std::vector<std::string>{"Enter:Fighter"}));
    EXPECT_EQ(rec->Count("Enter:Gate"), 1);
    // The pair counts as one overlap although both sides were told of it.
    EXPECT_EQ(world->triggerOverlapCount(), 1);
    Step(80);  // well past it
    EXPECT_EQ(gateRec->lines, (std::vector<std::string>{"Enter:Fighter", "Exit:Fighter"}));
    EXPECT_EQ(rec->Count("Enter:Gate"), 1);
    EXPECT_EQ(rec->Count("Exit:Gate"), 1);
    EXPECT_EQ(rec->Count("Hit:Gate"), 0);  // triggers are not solid
    EXPECT_EQ(world->triggerOverlapCount(), 0);
}

TEST_F(PhysicsTest, InactiveObjectsTakeNoPartInTriggers) {
    Floor();
    GameObject* zone = Box("Zone", {0, 1, 0}, {4, 2, 4}, "Trigger", true);
    auto* zoneRec = zone->AddComponent<PhysicsRecorder>();
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    auto* crateRec = crate->AddComponent<PhysicsRecorder>();
    Step();
    EXPECT_EQ(zoneRec->lines, (std::vector<std::string>{"Enter:Crate"}));  // a static solid counts too
    EXPECT_EQ(crateRec->lines, (std::vector<std::string>{"Enter:Zone"}));

    // Deactivating ends the overlap without an exit to either side ...
    crate->SetActive(false);
    Step(3);
    EXPECT_EQ(zoneRec->lines.size(), 1u);
    EXPECT_EQ(crateRec->lines.size(), 1u);
    // ... and coming back inside is a fresh enter.
    crate->SetActive(true);
    Step();
    EXPECT_EQ(zoneRec->Count("Enter:Crate"), 2);
    EXPECT_EQ(crateRec->Count("Enter:Zone"), 2);

    // An inactive trigger sees nothing; a disabled trigger collider neither.
    zoneRec->lines.clear();
    zone->SetActive(false);
    CharacterController* cc = Capsule("Fighter", {1, 0.1f, 1});
    Step(5);
    EXPECT_TRUE(zoneRec->lines.empty());
    zone->SetActive(true);
    zone->GetComponent<BoxCollider>()->SetEnabled(false);
    Step(5);
    // The crate is still inside the zone, so an empty list also shows that neither switching off
    // the object nor its collider sends the zone an exit.
    EXPECT_TRUE(zoneRec->lines.empty());
    zone->GetComponent<BoxCollider>()->SetEnabled(true);
    Step();
    EXPECT_EQ(zoneRec->Count("Enter:Fighter"), 1);
    EXPECT_EQ(zoneRec->Count("Enter:Crate"), 1);
    (void)cc;
}

TEST_F(PhysicsTest, TriggerOnACapsulesChildIgnoresItsOwnCapsuleAndSeesOthers) {
    Floor();
    CharacterController* a = Capsule("Member", {0, 0.1f, 0});
    GameObject* join = GameObject::Create("JoinVolume", a->transform());
    join->transform()->SetLocalPosition({0, 1, 0});
    auto* volume = join->AddComponent<SphereCollider>();
    // The sphere's centre is at y = 1.1, so its lowest point is 0.2 above the floor. If it reached
    // the floor, that static solid would count as an enter and spoil the empty list below.
    volume->radius = 0.9f;  // clear of the floor
    volume->isTrigger = true;
    auto* joinRec = join->AddComponent<PhysicsRecorder>();
    Step(2);
    // The message after << is evaluated only when the check fails, and then the list has a first
    // line to show.
    EXPECT_TRUE(joinRec->lines.empty()) << joinRec->lines.front();
    CharacterController* b = Capsule("Idle", {1.3f, 0.1f, 0});
    auto* idleRec = b->gameObject()->AddComponent<PhysicsRecorder>();
    Step();
    EXPECT_EQ(joinRec->Count("Enter:Idle"), 1);
    EXPECT_EQ(idleRec->Count("Enter:JoinVolume"), 1);
}

TEST_F(PhysicsTest, TriggersFollowTheCollisionMatrix) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, "Trigger", true);
    auto* rec = zone->AddComponent<PhysicsRecorder>();
    Physics::IgnoreLayerCollision(Layers::NameToLayer("Trigger"), Layers::NameToLayer("Obstacle"));
    Box("Rock", {0, 0, 0}, {1, 1, 1}, "Obstacle");
    Step(2);
    EXPECT_TRUE(rec->lines.empty());
    // Passing false turns the pair on again. The rock has not moved, so the enter below comes from
    // the changed matrix alone.
    Physics::IgnoreLayerCollision(Layers::NameToLayer("Trigger"), Layers::NameToLayer("Obstacle"), false);
    Step();
    EXPECT_EQ(rec->Count("Enter:Rock"), 1);
}

TEST_F(PhysicsTest, ACallbackThatDeactivatesTheOtherSideStopsItsEvents) {
    // The zone kills whatever enters: the victim's own enter is never sent to it afterwards.
    class Killer : public Component {
    public:
        // This runs while the step is still sending events, so the sender must look at the
        // victim's state again before telling it about the same overlap.
        void OnTriggerEnter(Collider& other) override { other.gameObject()->SetActive(false); }
    };
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, "Trigger", true);
    zone->AddComponent<Killer>();
    GameObject* a = Box("A", {0, 0, 0}, {1, 1, 1});
    auto* ra = a->AddComponent<PhysicsRecorder>();
    GameObject* b = Box("B", {1, 0, 0}, {1, 1, 1});
    auto* rb = b->AddComponent<PhysicsRecorder>();
    Step();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(ra->lines.empty());
    EXPECT_TRUE(rb->lines.empty());
    EXPECT_EQ(world->triggerOverlapCount(), 0);
}

namespace {

// Runs a thin capsule or a small cannon ball through a thin trigger at 30 m/s, 20 times with the start
// shifted a little each time, and counts what the trigger and the runner were told.
struct Crossings {
    int triggerEnters = 0, triggerExits = 0, runnerEnters = 0, runnerExits = 0;
};

// A 1 m capsule of `radius` whose feet start at (0, 0.5, z), inactive until its fields are set;
// `rec` records what it is told.
CharacterController* ThinCapsule(float z, float radius, PhysicsRecorder*& rec) {
    GameObject* runner = GameObject::Create("Runner");
    runner->SetActive(false);
    rec = runner->AddComponent<PhysicsRecorder>();
    runner->transform()->SetPosition({0, 0.5f, z});
    auto* cc = runner->AddComponent<CharacterController>();
    cc->radius = radius;
    cc->height = 1.0f;
    cc->center = {0, 0.5f, 0};
    runner->SetActive(true);
    return cc;
}

}  // namespace

TEST_F(PhysicsTest, FastThinBodiesPassingThroughATriggerEnterAndExitIt) {
    struct Case {
        const char* what;
        bool ball;  // a sphere on a rigid body; else a capsule moved by its controller
        float radius;
    };
    const Case cases[] = {{"capsule 0.15 m", false, 0.15f}, {"capsule 0.1 m", false, 0.1f},
                          {"capsule 0.5 m", false, 0.5f},  {"cannon ball 0.1 m", true, 0.1f}};
    const float speed = 30.0f, dt = 0.02f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Floor();
        GameObject* gate = Box("Gate", {0, 1.1f, 0}, {4, 2, 0.2f}, "Trigger", true);  // 0.2 m thick
        auto* gateRec = gate->AddComponent<PhysicsRecorder>();
        Crossings n;
        for (int i = 0; i < 20; ++i) {
            const float startZ = -2.0f - 0.031f * i;
            GameObject* runner = nullptr;
            PhysicsRecorder* rec = nullptr;
            if (c.ball) {
                runner = GameObject::Create("Runner");
                runner->SetActive(false);
                rec = runner->AddComponent<PhysicsRecorder>();
                runner->transform()->SetPosition({0, 1, startZ});
                runner->AddComponent<SphereCollider>()->radius = c.radius;
                auto* rb = runner->AddComponent<Rigidbody>();
                rb->useGravity = false;
                runner->SetActive(true);
                rb->SetVelocity({0, 0, speed});
                Step(8);
            } else {
                CharacterController* cc = ThinCapsule(startZ, c.radius, rec);
                runner = cc->gameObject();
                for (int k = 0; k < 8; ++k) {
                    cc->Move({0, 0, speed * dt});
                    Step();
                }
            }
            ASSERT_GT(runner->transform()->position().z, 2.0f) << "run " << i << " went past the gate";
            n.runnerEnters += rec->Count("Enter:Gate");
            n.runnerExits += rec->Count("Exit:Gate");
            DestroyImmediate(runner);
        }
        n.triggerEnters = gateRec->Count("Enter:Runner");
        n.triggerExits = gateRec->Count("Exit:Runner");
        EXPECT_EQ(n.triggerEnters, 20);
        EXPECT_EQ(n.triggerExits, 20);
        EXPECT_EQ(n.runnerEnters, 20);
        EXPECT_EQ(n.runnerExits, 20);
        EXPECT_EQ(world->triggerOverlapCount(), 0);
    }
}

TEST_F(PhysicsTest, ATeleportAcrossATriggerPassesThroughNothing) {
    Floor();
    GameObject* gate = Box("Gate", {0, 1.1f, 0}, {4, 2, 0.2f}, "Trigger", true);
    auto* gateRec = gate->AddComponent<PhysicsRecorder>();
    CharacterController* cc = Capsule("Fighter", {0, 0.1f, -3});
    Step();
    // A straight line from z = -3 to 3 would cross the gate. Only the 0.05 m of the Move that
    // follows may count as travel, and that lies far behind the gate.
    cc->transform()->SetPosition({0, 0.1f, 3});  // set straight, then moving on
    cc->Move({0, -0.05f, 0.05f});
    Step();
    cc->transform()->SetPosition({0, 0.1f, -3});  // and back, with no move at all
    Step();
    EXPECT_TRUE(gateRec->lines.empty()) << gateRec->lines.front();
}

// A fast capsule whose front touches the trigger exactly at the end of one step, or whose back
// leaves it exactly there, and which crosses it in the next: one enter and one exit, not one per
// step that saw the touch.
TEST_F(PhysicsTest, AFastCapsuleTouchingATriggerAtAStepsEndEntersAndExitsItOnce) {
    struct Case {
        float radius, speed;
    };
    const Case cases[] = {{0.15f, 30.0f}, {0.15f, 20.0f}, {0.1f, 30.0f}, {0.5f, 20.0f}};
    const float dt = 0.02f, halfDepth = 0.1f;  // a 0.2 m trigger
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Floor();
        GameObject* gate = Box("Gate", {0, 1.1f, 0}, {4, 2, 2 * halfDepth}, "Trigger", true);
        auto* gateRec = gate->AddComponent<PhysicsRecorder>();
        const float step = c.speed * dt;
        for (const bool nearFace : {true, false})
            for (const float off : {-2e-6f, 0.0f, 2e-6f}) {
                SCOPED_TRACE(testing::Message() << "radius " << c.radius << ", " << c.speed << " m/s, "
                                                << (nearFace ? "front touches" : "back leaves") << ", off " << off);
                const float touchZ = nearFace ? -halfDepth - c.radius : halfDepth + c.radius;
                PhysicsRecorder* rec = nullptr;
                CharacterController* cc = ThinCapsule(touchZ - 3 * step + off, c.radius, rec);
                GameObject* runner = cc->gameObject();
                for (int k = 0; k < 8; ++k) {
                    cc->Move({0, 0, step});
                    Step();
                }
                EXPECT_EQ(rec->Count("Enter:Gate"), 1);
                EXPECT_EQ(rec->Count("Exit:Gate"), 1);
                EXPECT_EQ(gateRec->Count("Enter:Runner"), gateRec->Count("Exit:Runner"));
                DestroyImmediate(runner);
            }
        EXPECT_EQ(gateRec->Count("Enter:Runner"), 6);
        EXPECT_EQ(gateRec->Count("Exit:Runner"), 6);
        EXPECT_EQ(world->triggerOverlapCount(), 0);
    }
}

// The triggers capsules carry meet walls and crates from the walls' side and capsules from their
// own: the events of one step still come in order of the triggers' entering the world, then of the
// others', whatever kind the other is.
TEST_F(PhysicsTest, CarriedTriggerEventsComeInOrderOfEnteringTheWorld) {
    std::vector<std::string> sent;
    gSent = &sent;
    Floor();
    auto member = [&](const std::string& name, const Vec3& feet) {
        CharacterController* cc = Capsule(name, feet);
        GameObject* join = GameObject::Create(name + "Join", cc->transform());
        join->transform()->SetLocalPosition({0, 1, 0});
        auto* volume = join->AddComponent<SphereCollider>();
        volume->radius = 0.9f;  // clear of the floor
        volume->isTrigger = true;
        join->AddComponent<SentLog>();
        return cc;
    };
    GameObject* wallA = Box("WallA", {-20, 1, 0}, {0.2f, 2, 4});
    CharacterController* m1 = member("M1", {-30, 0, 0});
    CharacterController* idle = Capsule("Idle", {-40, 0, 0});
    CharacterController* m2 = member("M2", {-50, 0, 0});
    GameObject* wallC = Box("WallC", {-60, 1, 0}, {0.2f, 2, 4});
    Step();
    ASSERT_TRUE(sent.empty()) << sent.front();
    // All in one place at once: each member's volume touches both walls, the idle capsule and the
    // other member.
    wallA->transform()->SetPosition({0.3f, 1, 0});
    wallC->transform()->SetPosition({-0.3f, 1, 0});
    m1->transform()->SetPosition({0, 0, 0.6f});
    idle->transform()->SetPosition({0, 0, 1.6f});
    m2->transform()->SetPosition({0, 0, -0.6f});
    Step();
    const std::vector<std::string> expected{"+M1Join>WallA", "+M1Join>Idle", "+M1Join>M2", "+M1Join>WallC",
                                            "+M2Join>WallA", "+M2Join>M1",   "+M2Join>WallC"};
    EXPECT_EQ(sent, expected);
    sent.clear();
    wallA->transform()->SetPosition({-20, 1, 0});
    idle->transform()->SetPosition({-40, 0, 0});
    Step();
    EXPECT_EQ(sent, (std::vector<std::string>{"-M1Join>WallA", "-M1Join>Idle", "-M2Join>WallA"}));
    gSent = nullptr;
}

// The order of events is the order bodies entered the world, trigger first, then the other side,
// with a step's exits and enters interleaved in that order: whether the trigger is carried or
// static, whether it rejoined its grid since (a carried solid turned into a trigger), and whatever
// joined, left or changed its layer in that step.
TEST_F(PhysicsTest, TriggerEventsKeepTheOrderOfEnteringTheWorldThroughChangesInAStep) {
    std::vector<std::string> sent;
    gSent = &sent;
    Floor();
    GameObject* pad = Box("Pad", {-20, 1, 0}, {2, 1.5f, 2}, "Default", true);
    pad->AddComponent<SentLog>();
    auto member = [&](const std::string& name, const Vec3& feet, bool trigger) {
        CharacterController* cc = Capsule(name, feet);
        GameObject* join = GameObject::Create(name + "Join", cc->transform());
        join->transform()->SetLocalPosition({0, 1, 0});
        auto* volume = join->AddComponent<SphereCollider>();
        volume->radius = 0.9f;  // clear of the floor
        volume->isTrigger = trigger;
        volume->SetEnabled(false);
        volume->SetEnabled(true);
        join->AddComponent<SentLog>();
        return std::pair{cc, volume};
    };
    auto [m1, v1] = member("M1", {-30, 0, 0}, true);
    auto [m2, v2] = member("M2", {-40, 0, 0}, false);  // carries a solid, for now
    auto [m3, v3] = member("M3", {-50, 0, 0}, true);
    CharacterController* idle = Capsule("Idle", {-60, 0, 0});
    Step();
    v2->isTrigger = true;  // leaves the crowd's solids and joins its triggers, last
    Step();
    ASSERT_TRUE(sent.empty()) << sent.front();

    pad->transform()->SetPosition({0, 1, 0});
    m1->transform()->SetPosition({0, 0, 0.4f});
    m2->transform()->SetPosition({0, 0, -0.4f});
    m3->transform()->SetPosition({0.4f, 0, 0});
    idle->transform()->SetPosition({-0.4f, 0, 0});
    Step();
    EXPECT_EQ(sent, (std::vector<std::string>{"+Pad>M1", "+Pad>M2", "+Pad>M3", "+Pad>Idle",           //
                                              "+M1Join>M2", "+M1Join>M3", "+M1Join>Idle",             //
                                              "+M2Join>M1", "+M2Join>M3", "+M2Join>Idle",             //
                                              "+M3Join>M1", "+M3Join>M2", "+M3Join>Idle"}));
    sent.clear();

    // In one step: the idle capsule leaves, a new one arrives, M3 turns to a layer the volumes and
    // the pad ignore.
    idle->transform()->SetPosition({-60, 0, 0});
    CharacterController* late = Capsule("Late", {0, 0, 0});
    m3->gameObject()->SetLayer(Layers::NameToLayer("IgnoreCollision"));
    Step();
    EXPECT_EQ(sent, (std::vector<std::string>{"-Pad>M3", "-Pad>Idle", "+Pad>Late",                  //
                                              "-M1Join>M3", "-M1Join>Idle", "+M1Join>Late",          //
                                              "-M2Join>M3", "-M2Join>Idle", "+M2Join>Late",          //
                                              "-M3Join>Idle", "+M3Join>Late"}));
    sent.clear();

    // M1's capsule leaves the world (its overlaps go without exits) and comes back as the newest
    // body, after Late.
    m1->SetEnabled(false);
    Step();
    EXPECT_TRUE(sent.empty()) << sent.front();
    m1->SetEnabled(true);
    late->transform()->SetPosition({-70, 0, 0});
    Step();
    EXPECT_EQ(sent, (std::vector<std::string>{"-Pad>Late", "+Pad>M1", "-M1Join>Late", "-M2Join>Late", "+M2Join>M1",
                                              "-M3Join>Late", "+M3Join>M1"}));
    gSent = nullptr;
}

namespace {
// Has no contact callbacks of its own.
class Bystander : public Component {};
// Takes its contact callbacks from PhysicsRecorder.
class InheritedRecorder : public PhysicsRecorder {};
}  // namespace

// Contacts reach only components whose type has the callback, wherever they sit on the object:
// before and after a component in front of them left, and when the callback is inherited.
TEST_F(PhysicsTest, ContactsReachTheirReceiversWhereverTheySitOnTheObject) {
    Floor();
    GameObject* gate = Box("Gate", {0, 1, 3}, {4, 2, 1}, "Trigger", true);
    Box("Wall", {0, 1, 9}, {4, 2, 1});
    CharacterController* cc = Capsule("Fighter", {0, 0.1f, 0});
    GameObject* fighter = cc->gameObject();
    auto* front = fighter->AddComponent<Bystander>();
    fighter->AddComponent<Bystander>();
    auto* rec = fighter->AddComponent<PhysicsRecorder>();
    auto* inherited = fighter->AddComponent<InheritedRecorder>();
    auto* gateRec = gate->AddComponent<InheritedRecorder>();
    // The bystander in front leaves at the end of the frame: the receivers move up in the list.
    Destroy(front);
    fighter->AddComponent<Walker>()->motion = {0, -0.05f, 0.05f};  // 2.5 m/s
    Step(90);  // inside the gate
    EXPECT_EQ(rec->Count("Enter:Gate"), 1);
    EXPECT_EQ(inherited->Count("Enter:Gate"), 1);
    EXPECT_EQ(gateRec->Count("Enter:Fighter"), 1);
    Step(150);  // through it and against the wall
    EXPECT_EQ(rec->Count("Exit:Gate"), 1);
    EXPECT_EQ(inherited->Count("Exit:Gate"), 1);
    EXPECT_EQ(gateRec->Count("Exit:Fighter"), 1);
    EXPECT_GT(rec->Count("Hit:Wall"), 0);
    EXPECT_EQ(inherited->Count("Hit:Wall"), rec->Count("Hit:Wall"));
}
