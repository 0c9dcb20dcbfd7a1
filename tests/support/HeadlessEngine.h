#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace support {

// How a test's engine starts. The defaults suit a test that builds its objects in code.
struct HeadlessSettings {
    std::string assetRoot;           // where templates, scenes and tables load from; "" for none
    uint64_t seed = 1;               // Random starts here, so every run draws the same numbers
    float fixedDeltaTime = 0.02f;    // the physics step
    float frameDt = 1.0f / 60.0f;    // how long each frame of Step lasts
    std::string scene = "test";      // name of the empty live scene made at start; "" makes none
};

// The fixture tree: tests/fixtures/<sub>.
std::string FixturesDir(std::string_view sub = {});
// The shipped assets.
std::string AssetsDir();

// Puts every process-wide piece of engine state back as a fresh process has it: input, screen,
// UI draw list, prefs (memory only), layers, render settings, gravity. The engine itself is shut down.
void ResetEngineGlobals();

// A fresh headless engine for every test: globals reset, the engine started on a fixed clock with a
// fixed seed, one empty live scene, frames of a fixed length. Folder fixtures derive from it and add
// what their tests build; on teardown the engine shuts down and the globals are reset again, so no
// test sees what the one before it left behind.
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
    void Boot();

    HeadlessSettings settings_;
};

}  // namespace support
