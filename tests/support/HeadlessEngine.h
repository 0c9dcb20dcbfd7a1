#pragma once

#include "tests/support/GameHarness.h"
#include "tests/support/Globals.h"

#include <gtest/gtest.h>

#include <string>

namespace support {

// A fresh headless engine for every test: engine and game globals reset (support::ResetGlobals),
// the engine started on a fixed clock with a fixed seed, one empty live scene, frames of a fixed
// length. Folder fixtures derive from it and add
// what their tests build (a test of the whole game adds a GameHarness); on teardown the engine
// shuts down and the globals are reset again, so no test sees what the one before it left behind.
class HeadlessEngineTest : public ::testing::Test {
protected:
    explicit HeadlessEngineTest(HeadlessSettings settings = {}) : settings_(std::move(settings)) {}

    void SetUp() override;
    void TearDown() override;

    // Steps whole frames of settings().frameDt, or of dt.
    void Step(int frames = 1);
    void Step(int frames, float dt);

    // Starts afresh as SetUp does, on another asset root (everything else as before).
    void Restart(const std::string& assetRoot);

    const HeadlessSettings& settings() const { return settings_; }

private:
    HeadlessSettings settings_;
};

}  // namespace support
