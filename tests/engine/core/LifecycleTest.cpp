/*
 * Checks when component callbacks run and in what order, by driving frames with Step and comparing
 * the lines Recorder components leave in the shared static Journal. Many tests clear the journal
 * once their setup is done, so counts and positions start at the action under test. Small
 * behaviours defined between the tests supply what a Recorder does not: coroutines, a throwing
 * Awake and an object that destroys itself. Ref handles stand in for raw pointers wherever an
 * object's end is checked.
 */
#include "EngineTestFixture.h"
#include "TestBehaviours.h"

#include "engine/core/Behaviour.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

using namespace engine;
using coretest::Recorder;

namespace {
// On an active object AddComponent runs Awake and OnEnable before the label is set, so those two
// lines do not carry the given label. With active false the object is switched off first, and the
// callbacks wait until it is activated, by which time the label is in place.
Recorder* MakeRecorder(const std::string& label, Transform* parent = nullptr, bool active = true) {
    GameObject* go = GameObject::Create(label, parent);
    if (!active) go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->label = label;
    return r;
}
}  // namespace

TEST_F(EngineTest, AwakeAndOnEnableRunInsideInstantiateStartBeforeFirstUpdate) {
    GameObject* proto = GameObject::Create("proto");
    // Switched off before the Recorder is added, so the prototype never wakes and the journal
    // holds the copy's lines alone. The label is copied with the component, which is why those
    // lines begin with "copy".
    proto->SetActive(false);
    proto->AddComponent<Recorder>()->label = "copy";
    Journal::Clear();

    GameObject* copy = Instantiate(proto);
    proto->SetActive(false);
    copy->SetActive(true);
    // Inactive original: the copy is inactive too until activated; then Awake and OnEnable at once.
    ASSERT_EQ(Journal::Lines(), (std::vector<std::string>{"copy:Awake", "copy:OnEnable"}));
    Step();
    // Awake and OnEnable hold positions 0 and 1, so the first frame has to write Start and then
    // Update directly after them.
    EXPECT_EQ(Journal::IndexOf("copy:Start"), 2);
    EXPECT_EQ(Journal::IndexOf("copy:Update"), 3);
}

TEST_F(EngineTest, InstantiateOfActiveObjectAwakesBeforeReturning) {
    Recorder* r = MakeRecorder("a");
    Step();
    // Drops the original's own lines. Both share the label "a", so what is counted from here on
    // comes from the copy.
    Journal::Clear();
    GameObject* copy = Instantiate(r->gameObject());
    EXPECT_EQ(Journal::Count("a:Awake"), 1);
    EXPECT_EQ(Journal::Count("a:OnEnable"), 1);
    EXPECT_EQ(Journal::Count("a:Start"), 0);
    EXPECT_NE(copy, r->gameObject());
}

// Fixed steps are 0.02 s long and run as often as the accumulated frame time allows. Sixty frames
// of 1/60 s make one second, hence 50 steps. The 2 s frame would hold 100, but gives 16 because
// the frame time is cut before it is accumulated.
TEST_F(EngineTest, FixedUpdateCountFollowsFrameTime) {
    struct Case { float dt; int frames; int expected; };
    const Case cases[] = {
        {0.02f, 10, 10},    // one step a frame
        {0.01f, 10, 5},     // every other frame
        {0.05f, 4, 10},     // 2.5 steps a frame
        {1.0f / 60, 60, 50},
        {2.0f, 1, 16},      // clamped to the maximum frame time
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that time left over from one frame length cannot add a
        // step to the next case.
        TearDown();
        SetUp();
        Recorder* r = MakeRecorder("f");
        // A frame of zero length gets Start out of the way without adding any time towards a fixed
        // step.
        Step(1, 0.0f);  // Start
        Step(c.frames, c.dt);
        EXPECT_EQ(r->fixedUpdates, c.expected) << "dt " << c.dt << " frames " << c.frames;
    }
}

// Two routines for the tests below: Run loops for good and can only be ended from outside, while
// Once finishes by itself after a single wait.
class Blinker : public Behaviour {
public:
    int ticks = 0;
    bool finished = false;
    Coroutine Run() {
        for (;;) {
            co_await WaitForSeconds(0.1f);
            ++ticks;
        }
    }
    Coroutine Once() {
        co_await NextFrame();
        finished = true;
    }
};
ENGINE_REGISTER_COMPONENT(Blinker, "coretest.Blinker", Behaviour) {}

TEST_F(EngineTest, DeactivationCallsOnDisableAndStopsRoutines) {
    GameObject* go = GameObject::Create("b");
    auto* b = go->AddComponent<Blinker>();
    auto* r = go->AddComponent<Recorder>();
    r->label = "b";
    b->StartCoroutine(b->Run());
    // Twelve frames of 0.05 s have room for six waits of 0.1 s. The check asks for five, so a wait
    // that ends a frame late does not fail it.
    Step(12, 0.05f);  // 0.6 s
    const int ticks = b->ticks;
    EXPECT_GE(ticks, 5);
    Journal::Clear();
    go->SetActive(false);
    EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"b:OnDisable"}));
    // A full second, long enough for about ten more ticks if the routine were still running.
    Step(20, 0.05f);
    EXPECT_EQ(b->ticks, ticks);
    go->SetActive(true);
    Step(20, 0.05f);
    EXPECT_EQ(b->ticks, ticks) << "a stopped routine stays stopped";
    // The scheduler must have dropped the routine, not merely paused it; an unchanged tick count
    // alone would not tell the two apart.
    EXPECT_EQ(Engine::Get().coroutines().Count(), 0);
}

TEST_F(EngineTest, ParentDeactivationReachesChildren) {
    Recorder* parent = MakeRecorder("p");
    Recorder* child = MakeRecorder("c", parent->transform());
    Step();
    Journal::Clear();
    parent->gameObject()->SetActive(false);
    EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"p:OnDisable", "c:OnDisable"}));
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    // The child's own flag is untouched by the parent's change. That is what lets it come back
    // with the parent below, without a call of its own.
    EXPECT_TRUE(child->gameObject()->activeSelf());
    Journal::Clear();
    parent->gameObject()->SetActive(true);
    EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"p:OnEnable", "c:OnEnable"}));
}

TEST_F(EngineTest, DestroyTakesEffectAtEndOfFrameAndRefsReadNull) {
    Recorder* r = MakeRecorder("d");
    Recorder* kid = MakeRecorder("k", r->transform());
    // The raw pointers dangle once the objects are freed, so the end is observed through Ref,
    // which then reads as null. Only the parent is destroyed; the child has to go with it.
    Ref<GameObject> ref(r->gameObject());
    Ref<Recorder> kidRef(kid);
    Step();
    Journal::Clear();

    Destroy(r->gameObject());
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kidRef);
    EXPECT_EQ(Journal::Count("d:Update"), 1) << "the frame it was queued in still updates it";
    Step();
    EXPECT_EQ(Journal::Count("d:Update"), 1);
    EXPECT_EQ(Journal::Count("d:OnDisable"), 1);
    EXPECT_EQ(Journal::Count("k:OnDestroy"), 1);
    EXPECT_LT(Journal::IndexOf("k:OnDestroy"), Journal::IndexOf("d:OnDestroy")) << "children go first";
}

TEST_F(EngineTest, DestroyQueuedInUpdateStillUpdatesThatFrame) {
    Recorder* a = MakeRecorder("a");
    Recorder* b = MakeRecorder("b");
    Step();
    Journal::Clear();
    Destroy(a->gameObject());
    Destroy(a->gameObject());  // twice is harmless
    Step();
    EXPECT_EQ(Journal::Count("a:Update"), 1);
    EXPECT_EQ(Journal::Count("a:OnDestroy"), 1);
    Step();
    // b comes right after a in the update order, so its second update shows that taking a out did
    // not make the loop pass over its neighbour.
    EXPECT_EQ(Journal::Count("b:Update"), 2);
    EXPECT_EQ(Journal::Count("a:Update"), 1);
    (void)b;
}

TEST_F(EngineTest, UpdatesRunInCreationOrder) {
    MakeRecorder("first");
    MakeRecorder("second");
    Recorder* third = MakeRecorder("third");
    Step();
    Journal::Clear();
    // Re-parenting does not change the order.
    third->transform()->SetParent(nullptr);
    Step();
    std::vector<std::string> updates;
    // The colon matters: a line such as "first:FixedUpdate" does not contain ":Update" and stays
    // out.
    for (const auto& l : Journal::Lines())
        if (l.find(":Update") != std::string::npos) updates.push_back(l);
    EXPECT_EQ(updates, (std::vector<std::string>{"first:Update", "second:Update", "third:Update"}));
}

TEST_F(EngineTest, ExceptionInOneBehaviourIsLoggedOnceAndOthersRun) {
    Recorder* bad = MakeRecorder("bad");
    Recorder* good = MakeRecorder("good");
    bad->throwInUpdate = true;
    LogCapture log;
    Step(5);
    EXPECT_EQ(good->updates, 5);
    // A behaviour that throws is still called every frame. Only the report is held to one, and it
    // names both the component type and the object.
    EXPECT_EQ(bad->updates, 5);
    ASSERT_EQ(log.Count("exception in Update"), 1);
    EXPECT_EQ(log.Count("coretest.Recorder"), 1);
    EXPECT_EQ(log.Count("'bad'"), 1);
}

TEST_F(EngineTest, StartRunsOnceEvenAfterReEnable) {
    Recorder* r = MakeRecorder("s");
    Step();
    Journal::Clear();
    // Switches the component itself, not its object, and must give the same OnDisable and OnEnable
    // pair.
    r->SetEnabled(false);
    Step();
    r->SetEnabled(true);
    Step();
    EXPECT_EQ(Journal::Count("s:Start"), 0) << "Start ran in the first frame and never again";
    EXPECT_EQ(Journal::Count("s:OnDisable"), 1);
    EXPECT_EQ(Journal::Count("s:OnEnable"), 1);
}

TEST_F(EngineTest, ComponentCreatedInactiveWakesOnFirstActivation) {
    Recorder* r = MakeRecorder("late", nullptr, false);
    Journal::Clear();
    r->label = "late";
    // A whole frame passes to show that an inactive object gets no callback at all, not even
    // Awake.
    Step();
    EXPECT_TRUE(Journal::Lines().empty());
    r->gameObject()->SetActive(true);
    EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"late:Awake", "late:OnEnable"}));
}

TEST_F(EngineTest, RoutineWaitsNextFrameAndSeconds) {
    GameObject* go = GameObject::Create("c");
    auto* b = go->AddComponent<Blinker>();
    Step();
    b->StartCoroutine(b->Once());
    // Starting the routine must not carry it past its first wait; one frame later it runs to the
    // end.
    EXPECT_FALSE(b->finished);
    Step();
    EXPECT_TRUE(b->finished);
}

TEST_F(EngineTest, FindObjectOfTypeSkipsInactive) {
    Recorder* a = MakeRecorder("a");
    Recorder* b = MakeRecorder("b");
    EXPECT_EQ(FindObjectOfType<Recorder>(), a);
    a->gameObject()->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Recorder>(), b);
    // Blinker is a registered type with no instance in this scene, so the search comes back with
    // null.
    EXPECT_EQ(FindObjectOfType<Blinker>(), nullptr);
}

// Parent starts 50 routines from within its own run, then waits once more. It must resume
// correctly after that, and each child must finish.
class Spawner : public Behaviour {
public:
    int childrenDone = 0;
    bool parentDone = false;
    Coroutine Child() {
        co_await NextFrame();
        ++childrenDone;
    }
    Coroutine Parent() {
        co_await NextFrame();
        // Starting routines from inside a routine grows the scheduler's list under the running one.
        for (int i = 0; i < 50; ++i) StartCoroutine(Child());
        co_await NextFrame();
        parentDone = true;
    }
};
ENGINE_REGISTER_COMPONENT(Spawner, "coretest.Spawner", Behaviour) {}

TEST_F(EngineTest, RoutinesStartedFromARoutineAllRun) {
    auto* s = GameObject::Create("spawner")->AddComponent<Spawner>();
    s->StartCoroutine(s->Parent());
    // Parent needs two frames for its two waits, and the children finish within one frame of being
    // started, so four frames leave some to spare.
    Step(4);
    EXPECT_TRUE(s->parentDone);
    EXPECT_EQ(s->childrenDone, 50);
    EXPECT_EQ(Engine::Get().coroutines().Count(), 0);
}

class TableReader : public Behaviour {
public:
    void Awake() override { throw DataError("tables/levels.json", "[3].Modul_1", "expected an integer"); }
};
ENGINE_REGISTER_COMPONENT(TableReader, "coretest.TableReader", Behaviour) {}

TEST_F(EngineTest, DataErrorInAwakeIsKeptForTheApp) {
    // In place before the component is added, because Awake throws inside AddComponent. The
    // exception does not reach the caller: the engine logs it and keeps its text until
    // TakeDataError hands it over.
    LogCapture log;
    GameObject::Create("reader")->AddComponent<TableReader>();
    auto error = Engine::Get().TakeDataError();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("tables/levels.json: at [3].Modul_1: expected an integer"), std::string::npos) << *error;
    EXPECT_FALSE(Engine::Get().TakeDataError().has_value()) << "taken once";
    EXPECT_EQ(log.Count("tables/levels.json"), 1);
}

namespace {
// Destroys its own object at once from a callback, then keeps using itself, as game code does.
class SelfDestroyer : public Behaviour {
public:
    // Chooses the callback that destroys the object: Awake when set, otherwise the first Update.
    bool inAwake = false;
    int after = 0;
    void Awake() override {
        if (inAwake) Vanish();
    }
    void Update() override { Vanish(); }
    void Vanish() {
        DestroyImmediate(gameObject());
        // Writes to a member after the object was destroyed. This holds only because the memory is
        // released after the running callback returns, and the gameObject() call below relies on
        // the same rule.
        ++after;
        EXPECT_FALSE(gameObject()->activeSelf()) << "out of play at once";
        Journal::Lines().push_back("after:" + std::to_string(after));
    }
};
}  // namespace

TEST_F(EngineTest, DestroyImmediateOfItselfInsideItsOwnCallbackFreesItAfterTheCallback) {
    Recorder* r = MakeRecorder("d");
    Recorder* kid = MakeRecorder("k", r->transform());
    r->gameObject()->AddComponent<SelfDestroyer>();
    Ref<GameObject> ref(r->gameObject());
    Ref<Recorder> kidRef(kid);
    // Created last, so its update comes after the one that destroys "d" in the same frame. Two
    // updates in two frames show that the loop carried on.
    Recorder* other = MakeRecorder("o");
    Step();
    EXPECT_FALSE(ref) << "gone once its Update returned";
    EXPECT_FALSE(kidRef);
    EXPECT_EQ(Journal::Count("after:1"), 1);
    EXPECT_EQ(Journal::Count("d:OnDisable"), 1);
    EXPECT_EQ(Journal::Count("d:OnDestroy"), 1);
    EXPECT_EQ(Journal::Count("k:OnDestroy"), 1);
    EXPECT_LT(Journal::IndexOf("d:OnDisable"), Journal::IndexOf("after:1")) << "deactivated before the call returns";
    // Together with the check above this fixes the order: OnDisable during the DestroyImmediate
    // call, then the rest of the callback, and OnDestroy once it has returned.
    EXPECT_LT(Journal::IndexOf("after:1"), Journal::IndexOf("d:OnDestroy"));
    Step();
    EXPECT_EQ(other->updates, 2) << "the rest of the scene goes on";

    // From Awake, while the activation pass is still walking the object's components.
    Journal::Clear();
    GameObject* go = GameObject::Create("w");
    go->SetActive(false);
    // The object is inactive here so that the flag is set before Awake reads it. The Recorder is
    // added second, which makes it the next one the activation pass would wake.
    go->AddComponent<SelfDestroyer>()->inAwake = true;
    go->AddComponent<Recorder>()->label = "w";
    Ref<GameObject> wref(go);
    go->SetActive(true);
    // The object is freed by the time SetActive returns, so go must not be used any more; only the
    // Ref can be asked.
    EXPECT_FALSE(wref);
    EXPECT_EQ(Journal::Count("after:1"), 1);
    EXPECT_EQ(Journal::Count("w:Awake"), 0) << "the later component of a destroyed object is not woken";
    // Outside any callback it is as immediate as ever.
    GameObject* plain = GameObject::Create("p");
    Ref<GameObject> pref(plain);
    DestroyImmediate(plain);
    EXPECT_FALSE(pref);
}

TEST_F(EngineTest, ActiveAndEnabledFollowsEveryChangeOfTheObjectsActivity) {
    // Components keep their object's activity beside them; every way it changes must reach them.
    Recorder* parent = MakeRecorder("parent");
    Recorder* child = MakeRecorder("child", parent->transform());
    Recorder* other = MakeRecorder("other", nullptr, false);
    // Works out the expected answer from the component's own switch and its object's place in the
    // hierarchy, then compares the stored one. The transform is checked as well, against the
    // object's activity alone.
    const auto check = [&](const char* when) {
        for (Recorder* r : {parent, child, other}) {
            const bool expected = r->enabled() && r->gameObject()->activeInHierarchy();
            EXPECT_EQ(r->isActiveAndEnabled(), expected) << r->label << " " << when;
            EXPECT_EQ(r->transform()->isActiveAndEnabled(), r->gameObject()->activeInHierarchy()) << r->label << " " << when;
        }
    };
    check("at the start");
    parent->gameObject()->SetActive(false);
    check("parent off");
    EXPECT_FALSE(child->isActiveAndEnabled());
    // A second Recorder on the same object, outside the list that check walks, so it gets its own
    // expectations after each change.
    Recorder* late = child->gameObject()->AddComponent<Recorder>();  // added while off
    EXPECT_FALSE(late->isActiveAndEnabled());
    parent->gameObject()->SetActive(true);
    check("parent on");
    EXPECT_TRUE(late->isActiveAndEnabled());
    // The child stays active itself; it goes off only because its new parent is inactive, without
    // any SetActive call.
    child->transform()->SetParent(other->transform());
    check("moved under an inactive object");
    EXPECT_FALSE(late->isActiveAndEnabled());
    other->gameObject()->SetActive(true);
    check("that object on");
    child->SetEnabled(false);
    check("child disabled");
    GameObject* copy = Instantiate(other->gameObject());
    // Both copied objects are active, so each answer must equal the component's own switch. The
    // child was disabled before copying, which makes this more than a check for true.
    for (Recorder* r : {copy->GetComponent<Recorder>(), copy->transform()->GetChild(0)->gameObject()->GetComponent<Recorder>()})
        EXPECT_EQ(r->isActiveAndEnabled(), r->enabled());
    other->gameObject()->SetActive(false);
    // This copy never goes through an activation change, so its components must get the right
    // value while they are being made.
    GameObject* offCopy = Instantiate(other->gameObject());  // a copy of an inactive object
    EXPECT_FALSE(offCopy->transform()->isActiveAndEnabled());
    EXPECT_FALSE(offCopy->GetComponent<Recorder>()->isActiveAndEnabled());
    copy->SetActive(false);
    EXPECT_FALSE(copy->GetComponent<Recorder>()->isActiveAndEnabled());
    check("that object off again");
}
