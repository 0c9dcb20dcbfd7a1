/*
 * Appends one line per lifecycle call to a shared journal, so that a test can compare the order of
 * calls across objects; fixed updates are just counted. The registrations tie names to the enum's
 * values and to members, for access through reflection.
 */
#include "TestBehaviours.h"

#include "EngineTestFixture.h"
#include "engine/core/Reflect.h"

#include <stdexcept>

namespace coretest {

void Recorder::Awake() { Journal::Lines().push_back(label + ":Awake"); }
void Recorder::OnEnable() { Journal::Lines().push_back(label + ":OnEnable"); }
void Recorder::Start() { Journal::Lines().push_back(label + ":Start"); }
void Recorder::Update() {
    // Counted and journaled before the throw, so an update that fails still leaves its trace.
    ++updates;
    Journal::Lines().push_back(label + ":Update");
    if (throwInUpdate) throw std::runtime_error("boom");
}
void Recorder::FixedUpdate() { ++fixedUpdates; }
void Recorder::OnDisable() { Journal::Lines().push_back(label + ":OnDisable"); }
void Recorder::OnDestroy() { Journal::Lines().push_back(label + ":OnDestroy"); }

}  // namespace coretest

// The numbers must match the enum in the header, which skips 2.
ENGINE_REGISTER_ENUM(coretest::Mood, {{"Calm", 0}, {"Angry", 1}, {"Attack_2", 3}});

ENGINE_REGISTER_COMPONENT(coretest::Recorder, "coretest.Recorder", engine::Behaviour) {
    t.Field("label", &coretest::Recorder::label);
    t.Field("hits", &coretest::Recorder::hits);
    t.Field("mood", &coretest::Recorder::mood);
    t.Field("buddy", &coretest::Recorder::buddy);
    t.Field("peer", &coretest::Recorder::peer);
    t.Field("onDone", &coretest::Recorder::onDone);
    t.Method("Hit", &coretest::Recorder::Hit);
}

ENGINE_REGISTER_COMPONENT(coretest::SceneSettings, "coretest.SceneSettings", coretest::Recorder) {}
