// The frame's per-component calls: each goes to the components whose type has it, in creation
// order, seeing at its turn what the calls before it switched on or off.
#include "EngineTestFixture.h"
#include "TestBehaviours.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

using namespace engine;
using coretest::Recorder;

namespace {

// Only a LateUpdate, journalled.
class LateRecorder : public Behaviour {
public:
    std::string label = "late";
    void LateUpdate() override { Journal::Lines().push_back(label + ":LateUpdate"); }
};

// In its Update, switches one object off and another on.
class Switcher : public Behaviour {
public:
    GameObject* off = nullptr;
    GameObject* on = nullptr;
    bool addNewcomer = false;
    void Update() override;
};

// Contact callbacks: one declared here, one inherited.
class HitTaker : public Component {
public:
    void OnControllerColliderHit(const ControllerColliderHit&) override {}
};
class InheritsHits : public HitTaker {};

static_assert(FrameCallsOf<Transform>() == 0);
static_assert(FrameCallsOf<LateRecorder>() == kLateUpdate);
static_assert(FrameCallsOf<Recorder>() == (kUpdate | kFixedUpdate));
static_assert(ContactCallsOf<Transform>() == 0);
static_assert(ContactCallsOf<Recorder>() == 0);
static_assert(ContactCallsOf<InheritsHits>() == kControllerColliderHit);

Recorder* MakeRecorder(const std::string& label) {
    auto* r = GameObject::Create(label)->AddComponent<Recorder>();
    r->label = label;
    return r;
}

LateRecorder* MakeLate(const std::string& label) {
    auto* l = GameObject::Create(label)->AddComponent<LateRecorder>();
    l->label = label;
    return l;
}

std::vector<std::string> Calls(const std::string& suffix) {
    std::vector<std::string> out;
    for (const std::string& l : Journal::Lines())
        if (l.size() > suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(l);
    return out;
}

void Switcher::Update() {
    Journal::Lines().push_back("switcher:Update");
    if (off) off->SetActive(false);
    if (on) on->SetActive(true);
    if (addNewcomer) MakeRecorder("newcomer");
    addNewcomer = false;
}

}  // namespace

ENGINE_REGISTER_COMPONENT(LateRecorder, "coretest.LateRecorder", engine::Behaviour) {}
ENGINE_REGISTER_COMPONENT(Switcher, "coretest.Switcher", engine::Behaviour) {}

TEST_F(EngineTest, EachFrameCallKeepsCreationOrderAfterDestroysAndNewcomers) {
    Recorder* r1 = MakeRecorder("r1");
    LateRecorder* l1 = MakeLate("l1");
    Recorder* r2 = MakeRecorder("r2");
    LateRecorder* l2 = MakeLate("l2");
    Recorder* r3 = MakeRecorder("r3");
    LateRecorder* l3 = MakeLate("l3");
    Recorder* r4 = MakeRecorder("r4");
    Step();
    Destroy(r2->gameObject());
    Destroy(l2->gameObject());
    Destroy(r3);  // the component alone
    Step();       // gone at the end of this frame; the lists close up
    MakeRecorder("r5");
    MakeLate("l4");
    Journal::Clear();
    Step();
    EXPECT_EQ(Calls(":Update"), (std::vector<std::string>{"r1:Update", "r4:Update", "r5:Update"}));
    EXPECT_EQ(Calls(":LateUpdate"), (std::vector<std::string>{"l1:LateUpdate", "l3:LateUpdate", "l4:LateUpdate"}));
    // Six frames of 1/60 s hold five steps of 0.02 s.
    const int fixed1 = r1->fixedUpdates, fixed4 = r4->fixedUpdates;
    Step(6);
    EXPECT_EQ(r1->fixedUpdates - fixed1, 5);
    EXPECT_EQ(r4->fixedUpdates - fixed4, 5);
    (void)l1;
    (void)l3;
}

TEST_F(EngineTest, AFrameCallSeesWhatEarlierCallsSwitchedOnOrOffThatFrame) {
    auto* switcher = GameObject::Create("switcher")->AddComponent<Switcher>();
    Recorder* off = MakeRecorder("off");
    Recorder* on = MakeRecorder("on");
    Step();  // both started
    on->gameObject()->SetActive(false);
    switcher->off = off->gameObject();
    switcher->on = on->gameObject();
    Journal::Clear();
    Step();
    EXPECT_EQ(Calls(":Update"), (std::vector<std::string>{"switcher:Update", "on:Update"}))
        << "the one switched off is passed over, the one switched on (started before) is called";

    // A component added during the loop waits for its Start, next frame.
    switcher->off = nullptr;
    switcher->on = nullptr;
    switcher->addNewcomer = true;
    Journal::Clear();
    Step();
    EXPECT_EQ(Calls(":Update"), (std::vector<std::string>{"switcher:Update", "on:Update"}));
    Journal::Clear();
    Step();
    EXPECT_EQ(Calls(":Update"), (std::vector<std::string>{"switcher:Update", "on:Update", "newcomer:Update"}));
}
