/*
 * Gives each test its own engine run inside one shared process. Setup resets the global state and
 * then boots from the fixture's settings, stepping runs frames by hand with a chosen length, and
 * teardown resets again.
 */
#include "tests/support/HeadlessEngine.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Moments.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Light.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiDrawList.h"

namespace support {

std::string FixturesDir(std::string_view sub) {
    std::string dir = ROOKMARCH_FIXTURES_DIR;
    if (!sub.empty()) {
        dir += '/';
        dir += sub;
    }
    return dir;
}

// The two literals are joined at compile time, so the macro has to expand to a string literal.
std::string AssetsDir() { return ROOKMARCH_SOURCE_DIR "/assets"; }

void ResetEngineGlobals() {
    // Shutdown comes first, while input, screen and the other globals still hold the values of the
    // run that is ending.
    engine::Engine::Get().Shutdown();
    engine::Input::Reset();
    engine::Screen::ResetToDefaults();
    engine::UiDrawList::Current().Clear();
    engine::Prefs::Reset();
    engine::Layers::ResetToDefaults();
    engine::RenderSettings::ResetToDefaults();
    engine::Physics::gravity = engine::Vec3{0.0f, -9.81f, 0.0f};
    engine::Moments::Reset();
}

void HeadlessEngineTest::SetUp() {
    ResetEngineGlobals();
    Boot();
}

void HeadlessEngineTest::TearDown() { ResetEngineGlobals(); }

// Expects a reset engine; both callers run ResetEngineGlobals just before.
void HeadlessEngineTest::Boot() {
    engine::EngineSettings s;
    s.assetRoot = settings_.assetRoot;
    s.seed = settings_.seed;
    s.fixedClock = true;
    s.fixedDeltaTime = settings_.fixedDeltaTime;
    engine::Engine::Get().Init(s);
    if (!settings_.scene.empty()) engine::Engine::Get().scenes().CreateEmptyScene(settings_.scene);
}

void HeadlessEngineTest::Step(int frames) { Step(frames, settings_.frameDt); }

void HeadlessEngineTest::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Frame(dt);
}

void HeadlessEngineTest::Restart(const std::string& assetRoot) {
    ResetEngineGlobals();
    // Must be stored before Boot, which reads the root from settings_. Systems that a derived
    // SetUp added are not added again here.
    settings_.assetRoot = assetRoot;
    Boot();
}

}  // namespace support
