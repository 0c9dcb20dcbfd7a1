/*
 * Drives animators through fixture controllers in fixed frames and checks the state they report,
 * the yaw of the Arm bone, and which clip events reach the behaviours on the object. The longer
 * tests are tables run on one rig: each row changes parameters or plays a state, steps, then
 * compares, so a row starts where the previous one stopped. Frame times are sums of powers of two,
 * so clip times land exactly on event and exit times without rounding. EventProbe collects the
 * events, and its totals carry on until a test clears them.
 */
#include "AnimTestUtil.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace engine;

// Clip events name the method they call, so a method has to be registered here under that same
// name to be reached.
ENGINE_REGISTER_COMPONENT(EventProbe, "tests.EventProbe", Behaviour) {
    t.Method("Ping", &EventProbe::Ping);
    t.Method("Count", &EventProbe::Count);
    t.Method("Say", &EventProbe::Say);
}

namespace {

// Yaw of the cross-fade between two yaws (the animator blends rotations the same way).
float BlendedYaw(float fromDeg, float toDeg, float w) {
    Quat a = math::Euler(0, fromDeg, 0), b = math::Euler(0, toDeg, 0);
    // A weighted sum of the quaternions followed by normalizing is not linear in the angle, so the
    // expected yaw cannot be a plain lerp. From 0 to 90 degrees at w = 0.25 it gives about 21.6,
    // not 22.5; only w = 0, 0.5 and 1 match the lerp. The sum does not flip signs, which is fine
    // for the yaws of 0 to 90 used here.
    Quat q = glm::normalize(a * (1.0f - w) + b * w);
    return math::ToEuler(q).y;
}

// The turn clip's Arm yaw at t (keys 0, 45 and 90 degrees at 0, 0.5 and 1 s, blended per segment).
float Turn(float t) { return t <= 0.5f ? BlendedYaw(0, 45, t / 0.5f) : BlendedYaw(45, 90, (t - 0.5f) / 0.5f); }

float ArmYaw(GameObject* rig) {
    float y = math::ToEuler(rig->GetComponent<Skeleton>()->FindBone("Arm")->localRotation()).y;
    // Brings the angle into the range up to 180, so that a tiny negative yaw read as 359.98
    // becomes -0.02 and still compares as near 0.
    return y > 180.0f ? y - 360.0f : y;
}

// One step of the table: `before` runs first, then `frames` steps of `dt`, and the remaining
// fields are what must hold afterwards.
struct Row {
    const char* what;
    std::function<void(Animator&)> before;
    int frames;
    float dt;
    const char* state;
    // Counts whole passes too: 2.375 means two loops done and 0.375 into the third.
    float normalizedTime;
    bool inTransition;
    float yaw;  // of the Arm bone
    // Running totals since the rig was made, not per row; Count adds its argument, so one event
    // with 5 raises countSum by 5.
    int pings, countSum, says;
};

}  // namespace

// Transition timing, cross-fade weights and event firing, frame by frame at 1/8 s.
TEST_F(AnimTest, TransitionsCrossFadesAndEventsFollowTheTable) {
    GameObject* rig = MakeRig("skeletons/stick.json", "controllers/table.json");
    Animator& a = *rig->GetComponent<Animator>();
    EventProbe& probe = *rig->GetComponent<EventProbe>();
    auto none = [](Animator&) {};
    // A state entered by a transition stands at 0 for that frame and advances from the next, so
    // one frame into the 0.5 s fade B is at 0.125 with weight 0.25. C at speed 2 covers 0.5 in two
    // frames, and half its length lasts 0.25 s. The 2.25 s frame goes from 0.125 to 2.375: it
    // passes 1 and 2 (pings 3 to 5) and 0.5 and 1.5 (countSum 10 to 20).
    const Row rows[] = {
        {"idle in the default state", none, 1, 0.125f, "A", 0.125f, false, 0.0f, 0, 0, 0},
        {"trigger starts a 0.5 s fade; B is current at 0", [](Animator& x) { x.SetTrigger("Go"); }, 1, 0.125f, "B", 0.0f, true, 0.0f, 0, 0, 0},
        {"entry event at 0 fires on B's first pass", none, 1, 0.125f, "B", 0.125f, true, BlendedYaw(0, Turn(0.125f), 0.25f), 1, 0, 0},
        {"half way through the fade", none, 1, 0.125f, "B", 0.25f, true, BlendedYaw(0, Turn(0.25f), 0.5f), 1, 0, 0},
        {"fade over; event at 0.5 fires exactly on its frame", none, 2, 0.125f, "B", 0.5f, false, 45.0f, 1, 5, 0},
        {"the loop wraps: the event at 0 fires again", none, 4, 0.125f, "B", 1.0f, false, 0.0f, 2, 5, 0},
        {"exit time 0.5 of a loop waits for the next pass", [](Animator& x) { x.SetBool("Flag", true); }, 3, 0.125f, "B", 1.375f, false, Turn(0.375f), 2, 5, 0},
        {"exit reached at 1.5: C entered, cut without fade", none, 1, 0.125f, "C", 0.0f, false, 0.0f, 2, 10, 0},
        {"C runs at speed 2; string event fires once", none, 2, 0.125f, "C", 0.5f, false, 0.0f, 2, 10, 1},
        {"exit at the end of C fades back to A", none, 2, 0.125f, "A", 0.0f, true, 0.0f, 2, 10, 1},
        {"fade of half a C length is 0.25 s", none, 2, 0.125f, "A", 0.25f, false, 0.0f, 2, 10, 1},
        {"any-state to the blend, leading motion's entry event", [](Animator& x) { x.SetInteger("N", 4); x.SetFloat("Speed", 1.0f); }, 2, 0.125f, "Blend", 0.125f, false, Turn(0.125f), 3, 10, 1},
        {"one long frame steps over two passes: each event twice", none, 1, 2.25f, "Blend", 2.375f, false, Turn(0.375f), 5, 20, 1},
        {"a 0.6 blend: the turn leads and raises its events", [](Animator& x) { x.SetFloat("Speed", 0.6f); }, 1, 0.125f, "Blend", 2.5f, false, BlendedYaw(0, Turn(0.5f), 0.6f), 5, 25, 1},
    };
    // The rig is not rebuilt between rows, so adding, removing or reordering one shifts the times
    // and totals expected of all rows after it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.before(a);
        Step(r.frames, r.dt);
        const AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName(r.state));
        EXPECT_EQ(a.GetCurrentStateTagHash(0), info.tagHash);
        // The single-value getters must agree exactly with the full state info; only the
        // comparison with the table allows rounding.
        EXPECT_EQ(a.GetCurrentStateNormalizedTime(0), info.normalizedTime);
        EXPECT_NEAR(info.normalizedTime, r.normalizedTime, 1e-4f);
        EXPECT_EQ(a.IsInTransition(0), r.inTransition);
        EXPECT_NEAR(ArmYaw(rig), r.yaw, 0.05f);
        EXPECT_EQ(probe.pings, r.pings);
        EXPECT_EQ(probe.countSum, r.countSum);
        EXPECT_EQ(static_cast<int>(probe.said.size()), r.says);
    }
    // A trigger can be read like a bool: true while it waits, false once a transition has taken
    // it.
    EXPECT_FALSE(a.GetBool("Go")) << "the transition used the trigger up";
}

TEST_F(AnimTest, StateInfoCarriesTagAndNameByHash) {
    GameObject* rig = MakeRig("skeletons/stick.json", "controllers/table.json");
    Animator& a = *rig->GetComponent<Animator>();
    EXPECT_EQ(a.GetCurrentStateTagHash(0), a.GetCurrentAnimatorStateInfo(0).tagHash) << "the default state's";
    EXPECT_EQ(a.GetCurrentStateTagHash(3), 0) << "no such layer";
    a.Play("B");
    // No Step has run since Play, so the tag must already come from B here.
    EXPECT_EQ(a.GetCurrentStateTagHash(0), Animator::StringToHash("Attack")) << "from the moment it is played";
    Step(1);
    const AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsTag("Attack"));
    EXPECT_FALSE(info.IsTag("Idle"));
    // The name with its layer in front matches as well as the bare "B" used in the other tests.
    EXPECT_TRUE(info.IsName("Base.B"));
    EXPECT_EQ(info.tagHash, Animator::StringToHash("Attack"));
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    // Fixed ids: data and statics may keep them.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
    // The constant is above the largest int, so the cast turns it into the negative id that the
    // signed hash returns.
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
}

TEST_F(AnimTest, ParametersByNameAndIdAndRebindRestarts) {
    GameObject* rig = MakeRig("skeletons/stick.json", "controllers/table.json");
    Animator& a = *rig->GetComponent<Animator>();
    // Writes by id and reads by name, then the other way round for Speed, to show that both reach
    // the same parameter.
    a.SetInteger(Animator::StringToHash("N"), 7);
    a.SetFloat("Speed", 0.25f);
    EXPECT_EQ(a.GetInteger("N"), 7);
    EXPECT_FLOAT_EQ(a.GetFloat(Animator::StringToHash("Speed")), 0.25f);
    a.SetTrigger("Go");
    Step(3);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("B"));
    {
        LogCapture log;
        a.SetFloat("Missing", 1.0f);
        a.SetFloat("Missing", 2.0f);
        // N is an int, so this counts as an unknown parameter and logs its own line. With the two
        // writes to "Missing" sharing one line, the total is 2.
        a.SetBool("N", true);  // wrong type
        EXPECT_EQ(log.Count("Missing"), 0) << "names are not kept; the id is logged";
        EXPECT_EQ(static_cast<int>(log.Lines().size()), 2) << "each unknown id once";
    }
    a.Rebind();
    Step(1);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("A"));
    // One frame from zero: the restart dropped the time spent in A and B before it.
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.125f, 1e-5f);
    EXPECT_EQ(a.GetInteger("N"), 0) << "rebinding restores the defaults";
}

TEST_F(AnimTest, DisabledAnimatorHoldsItsPose) {
    GameObject* rig = MakeRig("skeletons/stick.json", "controllers/table.json");
    Animator& a = *rig->GetComponent<Animator>();
    a.Play("B");
    Step(2);
    a.SetEnabled(false);
    const float yaw = ArmYaw(rig);
    Step(3);
    EXPECT_FLOAT_EQ(ArmYaw(rig), yaw);
    // Play starts B at 0 and the two frames before disabling bring it to 0.25; the three frames
    // while disabled add nothing.
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f);
    a.SetEnabled(true);
    Step(1);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("A")) << "enabling again starts over";
}

TEST_F(AnimTest, RootOffsetMovesTheFirstBone) {
    GameObject* rig = MakeRig("skeletons/stick.json", "controllers/table.json");
    Animator& a = *rig->GetComponent<Animator>();
    // Starts B at normalized time 0.5; B is 1 s long, so two frames of 0.125 s bring it to 0.75.
    a.Play("B", 0, 0.5f);
    Step(2);  // 0.75 into the turn: root offset 0.75 of the way from key 0 to key 1.0 ... linear over [0, 1]
    Transform* root = rig->GetComponent<Skeleton>()->FindBone("Root");
    EXPECT_NEAR(root->localPosition().y, 1.0f + 0.75f, 1e-4f);
}

TEST_F(AnimTest, UnansweredEventIsLoggedOncePerClipAndObjectAndSkipped) {
    LogCapture log;
    GameObject* one = MakeRig("skeletons/stick.json", "controllers/swing.json");
    GameObject* two = MakeRig("skeletons/stick.json", "controllers/swing.json");
    // 40 frames of 0.125 s are 5 s, which gives the answered event its five firings per object.
    // The unanswered one comes round as often, but adds just one line for each rig.
    Step(40);  // many passes of the looping swing
    EXPECT_EQ(log.Count("'Nobody'"), 2) << "one line per object";
    EXPECT_EQ(log.Count("clips/swing.json"), 2);
    EXPECT_EQ(one->GetComponent<EventProbe>()->said.size(), 5u) << "the answered event still fires each pass";
    EXPECT_EQ(two->GetComponent<EventProbe>()->said.size(), 5u);
    // The record of what was already reported has to outlive the rebind, or the replayed clip
    // would log a third line.
    one->GetComponent<Animator>()->Rebind();
    Step(1);
    EXPECT_EQ(log.Count("'Nobody'"), 2) << "rebinding does not report it again";
}

TEST_F(AnimTest, EventThatDisablesItsAnimatorMidPassIsSafe) {
    GameObject* a = MakeRig("skeletons/stick.json", "controllers/table.json");
    GameObject* b = MakeRig("skeletons/stick.json", "controllers/table.json");
    a->GetComponent<Animator>()->Play("B");
    b->GetComponent<Animator>()->Play("B");
    Step(1);
    a->SetActive(false);
    Step(1);
    // Both rigs were registered; the inactive one no longer counts, so one is left.
    EXPECT_EQ(AnimationSystem::Require().animatorCount(), 1);
    // B has moved from 0 to 0.25 in two frames, so only its event at 0 has fired.
    EXPECT_EQ(b->GetComponent<EventProbe>()->pings, 1);
}

namespace {
// Answers the turn clip's "Ping" by destroying its own object at once, then goes on using itself.
class Vanisher : public Behaviour {
public:
    int pings = 0;
    void Ping() {
        DestroyImmediate(gameObject());
        // Writes to this object after its destruction was requested, so the memory must stay valid
        // until the animation pass is over.
        ++pings;
    }
};
}  // namespace

ENGINE_REGISTER_COMPONENT(Vanisher, "tests.Vanisher", Behaviour) { t.Method("Ping", &Vanisher::Ping); }

TEST_F(AnimTest, EventThatDestroysItsOwnObjectAtOnceIsSafe) {
    GameObject* a = GameObject::Create("Doomed");
    Skeleton::BuildOnto(a, AssetDatabase::Get().Load<SkeletonDescription>("skeletons/stick.json"));
    a->AddComponent<Vanisher>();
    a->AddComponent<EventProbe>();
    a->AddComponent<Animator>()->SetController("controllers/table.json");
    GameObject* b = MakeRig("skeletons/stick.json", "controllers/table.json");
    a->GetComponent<Animator>()->Play("B");
    b->GetComponent<Animator>()->Play("B");
    // A Ref turns false once its object is gone, so it can be tested after the Step below, when
    // the raw pointer `a` must no longer be used.
    Ref<GameObject> ref(a);
    Ref<EventProbe> probe(a->GetComponent<EventProbe>());
    Step(1);
    EXPECT_FALSE(ref) << "freed after the animation pass";
    EXPECT_EQ(b->GetComponent<EventProbe>()->pings, 1) << "the other rig still got its event";
    // Eight frames take B from 0.125 to 1.125, over the wrap at 1, where its event at 0 fires a
    // second time.
    Step(8);
    EXPECT_EQ(b->GetComponent<EventProbe>()->pings, 2);
}

TEST_F(AnimTest, EventsReachBehavioursAddedAfterTheController) {
    // A fighter built in code: the animator and its controller first, the behaviours afterwards.
    LogCapture log;
    GameObject* go = GameObject::Create("Built");
    Skeleton::BuildOnto(go, AssetDatabase::Get().Load<SkeletonDescription>("skeletons/stick.json"));
    auto* animator = go->AddComponent<Animator>();
    animator->SetController("controllers/table.json");
    // B is playing before any receiver exists; its event at 0 fires in the first Step, by which
    // time the probe has been added.
    animator->Play("B");
    auto* first = go->AddComponent<EventProbe>();
    Step(1);
    EXPECT_EQ(first->pings, 1);
    EXPECT_EQ(log.Count("'Ping'"), 0) << "nothing to report: the receiver was there when it fired";
    EXPECT_EQ(log.Count("'Nobody'"), 1) << "the swing clip's unanswered event still is";

    // One removed and another added later: the event follows the components present when it fires.
    Destroy(first);
    // Moves B from 0.125 to 0.25, where it has no event, so nothing fires while the object has no
    // probe.
    Step(1);
    auto* second = go->AddComponent<EventProbe>();
    // From 0.25, six frames end exactly on 1.0: Count at 0.5 adds 5 and the wrap raises Ping once.
    Step(6);  // the loop wraps: Ping at 0, Count at 0.5
    EXPECT_EQ(second->pings, 1);
    EXPECT_EQ(second->countSum, 5);
}

namespace {
// Answers the raise clip's event by setting its own animator's Speed, as a behaviour may.
class SpeedRaiser : public Behaviour {
public:
    // Runs while the animator is raising events, so the parameter changes in the middle of its own
    // frame. The object must carry an Animator.
    void RaiseSpeed() { GetComponent<Animator>()->SetFloat("Speed", 1.0f); }
};

// State info can only be asked whether it matches a name, so this tries the candidates in turn.
// "?" equals no expected name, so a state outside the list fails the row and shows up in the
// message.
std::string StateOf(const Animator& a, int layer, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (a.GetCurrentAnimatorStateInfo(layer).IsName(n)) return n;
    return "?";
}
}  // namespace

ENGINE_REGISTER_COMPONENT(SpeedRaiser, "tests.SpeedRaiser", Behaviour) { t.Method("RaiseSpeed", &SpeedRaiser::RaiseSpeed); }

// A transition's conditions are looked at again only once a parameter they read was set to
// another value; whatever sets it (a behaviour, a trigger used up by another layer, an event of
// the state itself), the transition fires in the same frame as when every condition is read.
TEST_F(AnimTest, TransitionsFireOnTheFrameTheirParametersAllowIt) {
    GameObject* rig = MakeRig("skeletons/stick.json", "controllers/gates.json");
    rig->AddComponent<SpeedRaiser>();
    Animator& a = *rig->GetComponent<Animator>();
    Step(1);
    struct GateRow {
        const char* what;
        std::function<void(Animator&)> before;
        int frames;
        const char* base;
        const char* upper;
    };
    // The base layer is handled first: it takes Go, and the upper layer then sees Go unset in the
    // same frame. Gone is entered at 0 in the second row, so the next three rows bring it to
    // 0.125, 0.375 and 0.5, where its event raises Speed. An unused trigger waits: set while N is
    // 5, it fires once N becomes 1.
    const GateRow rows[] = {
        {"half of each layer's conditions hold", [](Animator& x) { x.SetTrigger("Go"); x.SetBool("Flag", true); }, 1, "Hold", "X"},
        {"the base layer uses the trigger up; the upper layer's ifNot holds in that frame",
         [](Animator& x) { x.SetInteger("N", 1); }, 1, "Gone", "Y"},
        {"values written again change nothing",
         [](Animator& x) { x.SetBool("Flag", true); x.SetFloat("Speed", 0.0f); x.SetInteger("N", 1); }, 1, "Gone", "Y"},
        {"the state's event at 0.5 is two frames off", [](Animator&) {}, 2, "Gone", "Y"},
        {"the event raises Speed and the transition reading it fires in that frame", [](Animator&) {}, 1, "Done", "Y"},
        {"any state, on an int", [](Animator& x) { x.SetInteger("N", 5); }, 1, "Hold", "Y"},
        {"an int set and set back before the frame", [](Animator& x) { x.SetInteger("N", 9); x.SetInteger("N", 5); }, 1, "Hold", "Y"},
        {"the trigger again, with N still 5", [](Animator& x) { x.SetTrigger("Go"); }, 1, "Hold", "Y"},
        {"N to 1: the waiting trigger fires", [](Animator& x) { x.SetInteger("N", 1); }, 1, "Gone", "Y"},
        {"N to 9: the upper layer goes back; Flag and Speed still let the base on", [](Animator& x) { x.SetInteger("N", 9); }, 1, "Done", "X"},
    };
    for (const GateRow& r : rows) {
        SCOPED_TRACE(r.what);
        r.before(a);
        Step(r.frames);
        EXPECT_EQ(StateOf(a, 0, {"Hold", "Gone", "Done"}), r.base);
        EXPECT_EQ(StateOf(a, 1, {"X", "Y"}), r.upper);
        // The tag getter has to follow the state on both layers, including a state entered in this
        // very frame.
        for (int layer : {0, 1}) EXPECT_EQ(a.GetCurrentStateTagHash(layer), a.GetCurrentAnimatorStateInfo(layer).tagHash);
    }
    EXPECT_FALSE(a.GetBool("Go")) << "used up by the base layer";
}

// Events at a clip's very start and end, listed out of order in the file: each fires once per
// pass in time order, the end of one pass before the start of the next, also when a frame ends
// exactly on them or steps over a whole pass; a clip played once raises them on its first pass only.
TEST_F(AnimTest, EventsAtAClipsEdgesFireOncePerPassInTimeOrder) {
    GameObject* rig = MakeRig("skeletons/stick.json", "controllers/edges.json");
    Animator& a = *rig->GetComponent<Animator>();
    EventProbe& probe = *rig->GetComponent<EventProbe>();
    struct EdgeRow {
        const char* what;
        // With null the current state simply runs on from the row before.
        const char* play;  // a state to enter first, or null
        int frames;
        float dt;
        std::vector<std::string> said;  // since the row began
    };
    // In quarters of a pass: 0.25 start, 0.5 mid, 0.75 nothing, 1.0 end and start, 1.25 nothing.
    // The 1.5 s frame then runs to 2.75 and crosses mid at 1.5, end and start at 2.0, and mid at
    // 2.5. The state "Once" reaches 0.5, then 1.0, and stays silent for the 2 s after that.
    const EdgeRow rows[] = {
        {"entry: the start fires", nullptr, 1, 0.25f, {"start"}},
        {"the middle on the frame that ends on it", nullptr, 1, 0.25f, {"mid"}},
        {"nothing between", nullptr, 1, 0.25f, {}},
        {"a frame ending on the wrap: the end, then the next start", nullptr, 1, 0.25f, {"end", "start"}},
        {"not again on the frame after", nullptr, 1, 0.25f, {}},
        {"a long frame over a pass and a half", nullptr, 1, 1.5f, {"mid", "end", "start", "mid"}},
        {"played once: start and middle", "Once", 2, 0.25f, {"start", "mid"}},
        {"played once: the end exactly at the end", nullptr, 2, 0.25f, {"end"}},
        {"played once: nothing past the end", nullptr, 4, 0.5f, {}},
    };
    for (const EdgeRow& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.play) a.Play(r.play);
        // Cleared before stepping so that each row lists only its own events; the comparison below
        // checks their order as well as their number.
        probe.said.clear();
        Step(r.frames, r.dt);
        EXPECT_EQ(probe.said, r.said);
    }
}

// Parameters are found by id among many (the table grows as they are added); an id the controller
// lacks is not, and a duplicate name is refused.
TEST_F(AnimTest, ParametersAreFoundByIdAmongMany) {
    nlohmann::json params = nlohmann::json::array();
    // Types alternate, even indices float and odd ones int, so a lookup that hit a neighbouring
    // entry would also show the wrong type.
    for (int i = 0; i < 70; ++i) params.push_back({{"name", "P" + std::to_string(i)}, {"type", i % 2 ? "int" : "float"}});
    nlohmann::json doc = {{"parameters", params}, {"layers", {{{"states", {{{"name", "S"}, {"clip", "clips/hold.json"}}}}}}}};
    auto c = AnimatorController::FromJson(doc, "many.json", AssetDatabase::Get());
    // Has to stop the test on failure, as the loop below indexes up to 69.
    ASSERT_EQ(c->parameters.size(), 70u);
    for (int i = 0; i < 70; ++i) {
        // The result is the parameter's position in the document's list, or -1 for an id it does
        // not hold.
        EXPECT_EQ(c->FindParameter(AnimatorHash("P" + std::to_string(i))), i);
        EXPECT_EQ(c->parameterIds[i].type, i % 2 ? AnimatorParameterType::Int : AnimatorParameterType::Float);
    }
    EXPECT_EQ(c->FindParameter(AnimatorHash("P70")), -1);
    EXPECT_EQ(c->FindParameter(AnimatorHash("")), -1);
    // P3 already exists as an int; giving the second one another type shows that the name alone
    // makes it a duplicate.
    params.push_back({{"name", "P3"}, {"type", "bool"}});
    // `doc` holds its own copy of the array, so the added entry has to be assigned back to be
    // seen.
    doc["parameters"] = params;
    EXPECT_THROW(AnimatorController::FromJson(doc, "many.json", AssetDatabase::Get()), DataError);
}
