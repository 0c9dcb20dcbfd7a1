/*
 * Drives the scene manager through immediate, end-of-frame and asynchronous loads, and checks
 * which objects live and in what order they wake. The fixture loads the build list and empties the
 * journal; a test then loads a scene, advances frames with Step, and reads the outcome from
 * Recorder components found by label and from the Journal. A Recorder pointer dies with its scene
 * unless its object was made persistent, so tests look labels up again after a switch.
 */
#include "EngineTestFixture.h"
#include "TestBehaviours.h"

#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <thread>

using namespace engine;
using coretest::Recorder;

class SceneTest : public EngineTest {
protected:
    // Clearing the journal here lets a test expect exact counts, such as one first:OnDestroy,
    // without entries from earlier tests.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Get().scenes().LoadBuildList();
        Journal::Clear();
    }
    // Searches every live scene, so it also finds objects kept across a switch. Empty slots in
    // objects() are skipped, and the result is null when no Recorder has the label.
    Recorder* Find(const std::string& label) {
        for (Scene* s : Engine::Get().scenes().LiveScenes())
            for (const auto& go : s->objects())
                if (go)
                    if (auto* r = go->GetComponent<Recorder>(); r && r->label == label) return r;
        return nullptr;
    }
};

TEST_F(SceneTest, LoadByNameAndIndexAtEndOfFrame) {
    auto& scenes = Engine::Get().scenes();
    scenes.LoadSceneNow("first");
    ASSERT_NE(Find("first"), nullptr);
    EXPECT_EQ(Find("first")->buddy.Get(), Find("keeper")->gameObject()) << "scene refs start at a root name";
    EXPECT_EQ(scenes.activeScene()->buildIndex(), 0);

    scenes.LoadScene(1);
    EXPECT_NE(Find("first"), nullptr) << "switch waits for the end of the frame";
    Step();
    EXPECT_EQ(Find("first"), nullptr);
    ASSERT_NE(Find("second"), nullptr);
    EXPECT_EQ(Journal::Count("first:OnDestroy"), 1);
    EXPECT_EQ(Find("second")->buddy->name(), "Crate");
    EXPECT_EQ(scenes.activeScene()->name(), "second");
    // An index outside the build list throws from the call itself, not later at the end of the
    // frame.
    EXPECT_THROW(scenes.LoadScene(7), std::out_of_range);
}

TEST_F(SceneTest, DontDestroyOnLoadSurvivesASwitch) {
    auto& scenes = Engine::Get().scenes();
    scenes.LoadSceneNow("first");
    Recorder* keeper = Find("keeper");
    // Tells after the switch whether the keeper still lives, which the raw pointer cannot.
    Ref<Recorder> ref(keeper);
    DontDestroyOnLoad(keeper->gameObject());
    scenes.LoadScene("second");
    Step(2);
    EXPECT_TRUE(ref);
    EXPECT_EQ(Journal::Count("keeper:OnDestroy"), 0);
    EXPECT_GE(keeper->updates, 2) << "still updated in the persistent scene";
}

TEST_F(SceneTest, AsyncLoadHoldsActivationUntilAllowed) {
    auto& scenes = Engine::Get().scenes();
    scenes.LoadSceneNow("first");
    auto op = scenes.LoadSceneAsync("second");
    op->allowSceneActivation = false;
    // The number of frames a background load needs varies, so this polls up to 200 times with a
    // short sleep. Progress stops at 0.9 while activation is held, and that ends the loop.
    for (int i = 0; i < 200 && op->progress() < 0.9f; ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    Step(3);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(Find("first"), nullptr);
    op->allowSceneActivation = true;
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(Find("first"), nullptr);
    EXPECT_NE(Find("second"), nullptr);
}

// Once activation is allowed the switch comes at the end of that frame, however slow the thread:
// a fixed-step session must not see its scene change at a frame picked by the machine's load.
TEST_F(SceneTest, AllowedActivationWaitsForASlowLoad) {
    auto& scenes = Engine::Get().scenes();
    scenes.LoadSceneNow("first");
    scenes.SetBackgroundLoadDelay(0.3f);
    auto op = scenes.LoadSceneAsync("second");
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(Find("first"), nullptr);
    EXPECT_NE(Find("second"), nullptr);
}

TEST_F(SceneTest, BadSceneKeepsTheOldOneAndNamesThePlace) {
    auto& scenes = Engine::Get().scenes();
    scenes.LoadSceneNow("first");
    try {
        scenes.LoadSceneNow("bad");
        FAIL() << "bad scene loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "scenes/bad.json");
        EXPECT_EQ(e.place(), "objects[1].components[0]");
        EXPECT_NE(std::string(e.what()).find("coretest.Nope"), std::string::npos);
    }
    EXPECT_NE(Find("first"), nullptr);
    EXPECT_EQ(Journal::Count("fine:Awake"), 0) << "nothing of the bad scene woke";

    // The same bad scene through the queued load: nothing is thrown out of Step, the failure
    // becomes one log line naming the file, and the old scene stays.
    LogCapture log;
    scenes.LoadScene("bad");
    Step();
    EXPECT_NE(Find("first"), nullptr);
    EXPECT_EQ(log.Count("scenes/bad.json"), 1);
}

// Scene-wide settings are in place before anything else of the scene wakes, wherever the designer
// listed their object; the other objects wake in the order of the file.
TEST_F(SceneTest, SceneSettingsWakeFirst) {
    Engine::Get().scenes().LoadSceneNow("settings_last");
    const int settings = Journal::IndexOf("settings:Awake"), early = Journal::IndexOf("early:Awake"),
              late = Journal::IndexOf("late:Awake");
    // A negative index means no such entry. With settings known to be present, the two comparisons
    // below also prove that early and late were journalled.
    ASSERT_GE(settings, 0);
    EXPECT_LT(settings, early);
    EXPECT_LT(early, late);
}

namespace {
// Notes, each time it is switched off, whether its scene was going.
class UnloadWatcher : public Behaviour {
public:
    // Must be set before the first switch-off, since both callbacks write through it unchecked,
    // and the vector must outlive the component.
    std::vector<bool>* seen = nullptr;
    void OnDisable() override { seen->push_back(gameObject()->scene()->isUnloading()); }
    void OnDestroy() override { seen->push_back(gameObject()->scene()->isUnloading()); }
};
}  // namespace
ENGINE_REGISTER_COMPONENT(UnloadWatcher, "coretest.UnloadWatcher", Behaviour) {}

TEST_F(SceneTest, ObjectsSeeTheirSceneUnloadingOnlyWhileItGoes) {
    auto& scenes = Engine::Get().scenes();
    scenes.LoadSceneNow("first");
    std::vector<bool> seen;
    auto* w = GameObject::Create("watcher")->AddComponent<UnloadWatcher>();
    w->seen = &seen;
    w->gameObject()->SetActive(false);  // switched off in a scene that stays
    w->gameObject()->SetActive(true);
    scenes.LoadSceneNow("second");      // OnDisable and OnDestroy as the scene goes
    // SetActive(false) notes the one false, SetActive(true) notes nothing, and the scene switch
    // adds a true from OnDisable and another from OnDestroy.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(scenes.activeScene()->isUnloading());
}
