#pragma once

#include "engine/ui/EventSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rookmarch::managers {
class DataManager;
}
namespace rookmarch::services {
class IAnalyticsService;
}

namespace support {

// How a headless engine starts. The defaults suit a test that builds its objects in code.
struct HeadlessSettings {
    std::string assetRoot;           // where templates, scenes and tables load from; "" for none
    uint64_t seed = 1;               // Random starts here, so every run draws the same numbers
    float fixedDeltaTime = 0.02f;    // the physics step
    float frameDt = 1.0f / 60.0f;    // how long each frame of a test's Step lasts
    std::string scene = "test";      // name of the empty live scene made at start; "" makes none
};

// The fixture tree: tests/fixtures/<sub>.
std::string FixturesDir(std::string_view sub = {});
// The shipped assets.
std::string AssetsDir();

// Resets every global (support::ResetGlobals) and starts the engine on a fixed clock with the
// settings' seed and physics step, plus the settings' empty scene.
void StartHeadlessEngine(const HeadlessSettings& settings);

// What the game brings around its scenes when the app starts it, on a started headless engine.
struct GameSettings {
    int screenWidth = 540;   // a phone held upright
    int screenHeight = 960;
    float screenDpi = 0.0f;  // 0: the screen's own default
    // Where analytics events go; null: nowhere (NoAnalytics).
    std::shared_ptr<rookmarch::services::IAnalyticsService> analytics = nullptr;
    bool longLivedManagers = true;  // the data, analytics, ads and effect managers of the loading scene
};

// The game headless, as tests and benchmarks play it: silent audio, the analytics sink, the
// screen size, the UI event system (so taps reach buttons), the scene build list and the long-lived
// managers. It owns the event system; Stop (or the destructor) takes it off the engine again.
class GameHarness {
public:
    GameHarness() = default;
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;
    ~GameHarness() { Stop(); }

    // The error of a long-lived manager that could not wake, or nothing.
    std::optional<std::string> Start(const GameSettings& settings = {});
    void Stop();

    // Loads a scene of the build list now; the data error that stopped it, or nothing.
    std::optional<std::string> LoadScene(const std::string& name);

    // The UI event system it added; a test that orders the engine's systems itself takes it off
    // and adds it back.
    engine::EventSystem& events() { return events_; }

    // The long-lived data manager, or null before Start.
    rookmarch::managers::DataManager* data() const;

private:
    engine::EventSystem events_;
    bool started_ = false;
};

}  // namespace support
