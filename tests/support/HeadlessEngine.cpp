/*
 * Brackets each test between a fresh engine start and a full reset; Restart goes through that same
 * start, so pointers to objects made before it must be looked up again.
 */
#include "tests/support/HeadlessEngine.h"

#include "engine/core/Engine.h"

namespace support {

void HeadlessEngineTest::SetUp() { StartHeadlessEngine(settings_); }

void HeadlessEngineTest::TearDown() { ResetGlobals(); }

void HeadlessEngineTest::Step(int frames) { Step(frames, settings_.frameDt); }

void HeadlessEngineTest::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Frame(dt);
}

void HeadlessEngineTest::Restart(const std::string& assetRoot) {
    settings_.assetRoot = assetRoot;
    StartHeadlessEngine(settings_);
}

}  // namespace support
