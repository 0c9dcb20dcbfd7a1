/*
 * Builds the surroundings a headless test plays in, in two stages. StartHeadlessEngine wipes the
 * globals and starts the engine on a fixed clock; GameHarness::Start then needs that running
 * engine to hang the game's services and event system on. LoadScene comes last, since it picks
 * from the build list that Start loads.
 */
#include "tests/support/GameHarness.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Screen.h"
#include "game/data/DataManager.h"
#include "game/gameplay/LongLivedManagers.h"
#include "tests/support/Globals.h"
#include "tests/support/NoAnalytics.h"

namespace support {

std::string FixturesDir(std::string_view sub) {
    std::string dir = ROOKMARCH_FIXTURES_DIR;
    if (!sub.empty()) {
        dir += '/';
        dir += sub;
    }
    return dir;
}

std::string AssetsDir() { return ROOKMARCH_SOURCE_DIR "/assets"; }

void StartHeadlessEngine(const HeadlessSettings& settings) {
    ResetGlobals();
    engine::EngineSettings s;
    s.assetRoot = settings.assetRoot;
    s.seed = settings.seed;
    s.fixedClock = true;
    s.fixedDeltaTime = settings.fixedDeltaTime;
    engine::Engine::Get().Init(s);
    if (!settings.scene.empty()) engine::Engine::Get().scenes().CreateEmptyScene(settings.scene);
}

std::optional<std::string> GameHarness::Start(const GameSettings& settings) {
    // A repeated Start would otherwise add the same event system to the engine twice.
    Stop();
    engine::AudioSystem::Install(std::make_unique<engine::AudioDevice>(std::make_unique<engine::NullAudioBackend>()));
    rookmarch::services::AnalyticsService::Install(settings.analytics ? settings.analytics
                                                                      : std::make_shared<NoAnalytics>());
    engine::Screen::Set(settings.screenWidth, settings.screenHeight,
                        settings.screenDpi > 0.0f ? settings.screenDpi : engine::Screen::dpi());
    engine::Engine::Get().AddSystem(&events_);
    // Set before the managers wake, so that Stop still removes the event system when Start returns
    // an error.
    started_ = true;
    engine::Engine::Get().scenes().LoadBuildList();
    if (settings.longLivedManagers) return rookmarch::managers::BringLongLivedManagers();
    return std::nullopt;
}

// Takes off only the event system; the engine, its scenes and the installed analytics stay until
// ResetGlobals.
void GameHarness::Stop() {
    if (!started_) return;
    engine::Engine::Get().RemoveSystem(&events_);
    started_ = false;
}

std::optional<std::string> GameHarness::LoadScene(const std::string& name) {
    engine::Engine::Get().scenes().LoadSceneNow(name);
    // Taking the error right after the load ties it to this scene.
    return engine::Engine::Get().TakeDataError();
}

rookmarch::managers::DataManager* GameHarness::data() const { return rookmarch::managers::DataManager::Instance.Get(); }

}  // namespace support
