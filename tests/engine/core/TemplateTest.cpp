/*
 * Checks templates, which are loaded once as dormant prototypes and then copied with Instantiate.
 * The tests follow references, component links and method bindings from the prototype into each
 * copy, and confirm that they land on that copy's own objects. Others cover field overrides in
 * nested templates, the details carried by load errors, and bindings whose target has been
 * destroyed. Recorder fields and the Journal supply the evidence.
 */
#include "EngineTestFixture.h"
#include "TestBehaviours.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"

using namespace engine;
using coretest::Mood;
using coretest::Recorder;

namespace {
// Looks only at the object itself, so for a squad it gives the root's Recorder and not the
// follower's.
Recorder* LeaderOf(GameObject* go) { return go->GetComponent<Recorder>(); }
}  // namespace

TEST_F(EngineTest, TemplateInstancesHaveIndependentRemappedReferences) {
    GameObject* proto = AssetDatabase::Get().LoadTemplate("templates/squad.json");
    ASSERT_NE(proto, nullptr);
    GameObject* a = Instantiate(proto);
    GameObject* b = Instantiate(proto);

    // Both copies go through the same checks, because a reference wrongly shared between them
    // would look right in one and fail in the other.
    for (GameObject* go : {a, b}) {
        Recorder* leader = LeaderOf(go);
        ASSERT_NE(leader, nullptr);
        EXPECT_EQ(leader->label, "leader");
        EXPECT_EQ(leader->hits, 3);
        EXPECT_EQ(leader->mood, Mood::Attack_2);
        EXPECT_EQ(go->tag(), "Player");
        // References point inside the copy, not into the template or the other copy.
        ASSERT_TRUE(leader->buddy);
        EXPECT_EQ(leader->buddy.Get(), go->transform()->Find("Body/Hand")->gameObject());
        GameObject* follower = go->transform()->Find("Follower")->gameObject();
        ASSERT_TRUE(leader->peer);
        EXPECT_EQ(leader->peer.Get(), follower->GetComponent<Recorder>());
        EXPECT_FALSE(follower->activeSelf());
        EXPECT_EQ(follower->GetComponent<Recorder>()->mood, Mood::Angry);
        // The follower points back at the leader, so the two components form a cycle that copying
        // has to reproduce within each instance.
        EXPECT_EQ(follower->GetComponent<Recorder>()->peer.Get(), leader);
    }
    EXPECT_NE(LeaderOf(a)->buddy.Get(), LeaderOf(b)->buddy.Get());
    EXPECT_NEAR(a->transform()->position().x, 1.0f, 1e-5f);
    const Vec3 hand = a->transform()->Find("Body/Hand")->position();
    // Rotated 90 degrees about Y: local +X becomes world -Z.
    EXPECT_NEAR(hand.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hand.z, 1.5f, 1e-4f);

    // Changing one copy leaves the other and the template alone.
    LeaderOf(a)->hits = 42;
    EXPECT_EQ(LeaderOf(b)->hits, 3);
    EXPECT_EQ(LeaderOf(proto)->hits, 3);
}

TEST_F(EngineTest, TemplateIsDormantAndLoadedOnce) {
    Journal::Clear();
    GameObject* p1 = AssetDatabase::Get().LoadTemplate("templates/squad.json");
    GameObject* p2 = AssetDatabase::Get().LoadTemplate("templates/squad.json");
    // The same pointer for both calls shows that the second load returned the stored prototype.
    EXPECT_EQ(p1, p2);
    Step(3);
    EXPECT_TRUE(Journal::Lines().empty()) << "a template never wakes or updates";
    // Copying is what wakes the objects: the active leader wakes during this call, with no frame
    // step needed.
    Instantiate(p1);
    EXPECT_EQ(Journal::Count("leader:Awake"), 1);
    EXPECT_EQ(Journal::Count("follower:Awake"), 0) << "inactive child waits for activation";
}

TEST_F(EngineTest, NestedTemplateOverridesFields) {
    GameObject* platoon = Instantiate(AssetDatabase::Get().LoadTemplate("templates/nested.json"));
    Transform* squad = platoon->transform()->Find("SquadA");
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->GetComponent<Recorder>()->hits, 9);
    // The label keeps the squad's own value, while hits is 9 here instead of the 3 seen in a plain
    // squad.
    EXPECT_EQ(squad->GetComponent<Recorder>()->label, "leader");
    EXPECT_NEAR(squad->localPosition().z, 10.0f, 1e-5f);
    // The reference has to stay correct through two levels, from the squad into the platoon and
    // then into this instance.
    EXPECT_EQ(squad->GetComponent<Recorder>()->buddy.Get(), squad->Find("Body/Hand")->gameObject());
}

TEST_F(EngineTest, BrokenTemplatesNameFileFieldPathAndPosition) {
    // A line of 0 means that position is not checked for that case. An empty place is still
    // compared, so those errors must carry no field path.
    struct Case { const char* file; const char* place; int line; const char* what; };
    const Case cases[] = {
        {"templates/broken_syntax.json", "", 4, "syntax error"},
        {"templates/broken_field.json", "children[0].components[0].mood", 0, "Furious"},
        {"templates/broken_ref.json", "components[0].buddy", 0, "Nobody/Here"},
        {"templates/missing.json", "", 0, "cannot open"},
    };
    for (const Case& c : cases) {
        try {
            AssetDatabase::Get().LoadTemplate(c.file);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_EQ(e.place(), c.place) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
            if (c.line) {
                EXPECT_EQ(e.line(), c.line) << e.what();
                EXPECT_GT(e.column(), 0);
            }
        }
    }
    // Nothing half-built is left behind in the template store.
    EXPECT_EQ(AssetDatabase::Get().prototypes().objectCount(), 0);
}

TEST_F(EngineTest, MethodBindingsCallTheCopysOwnTarget) {
    GameObject* proto = AssetDatabase::Get().LoadTemplate("templates/binding.json");
    GameObject* a = Instantiate(proto);
    GameObject* b = Instantiate(proto);
    Recorder* counterA = a->transform()->Find("Counter")->GetComponent<Recorder>();
    Recorder* counterB = b->transform()->Find("Counter")->GetComponent<Recorder>();
    // The two copies are told apart by their counters: invoking the binding on the first adds 5
    // hits there and must leave the second at 0.
    EXPECT_TRUE(a->GetComponent<Recorder>()->onDone.Invoke());
    EXPECT_EQ(counterA->hits, 5);
    EXPECT_EQ(counterB->hits, 0);

    // A binding whose target went away says so instead of crashing.
    LogCapture log;
    Destroy(counterB->gameObject());
    // Steps a frame so that the destruction has gone through before the binding is invoked.
    Step();
    // A false result tells the caller that nothing was called, and the log line gives the cause.
    EXPECT_FALSE(b->GetComponent<Recorder>()->onDone.Invoke());
    EXPECT_EQ(log.Count("target object is gone"), 1);

    try {
        AssetDatabase::Get().LoadTemplate("templates/binding_bad.json");
        FAIL() << "a binding to a method nobody registered loaded";
    } catch (const DataError& e) {
        // The bad method name is caught while the template loads, before any copy exists or the
        // binding is invoked.
        EXPECT_EQ(e.place(), "components[0].onDone.method");
        EXPECT_NE(std::string(e.what()).find("Explode"), std::string::npos);
    }
}
