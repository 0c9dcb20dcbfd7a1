// Rookmarch: the executable. Reads the command line, picks the backends and runs the frame loop.

#include "app/AssetRoot.h"
#include "app/CommandLine.h"
#include "app/Platform.h"
#include "app/SceneStart.h"

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/DataDirectory.h"
#include "engine/prefs/Prefs.h"
#include "game/gameplay/LongLivedManagers.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/InputRecorder.h"
#include "game/bot/InputRecording.h"
#include "game/data/PrefsKeys.h"
#include "game/services/AdScreen.h"
#include "game/services/LocalAds.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace rookmarch;

int main(int argc, char** argv) {
    app::Options options;
    if (auto code = app::ParseCommandLine(argc, argv, options)) return *code;

    engine::LogLevel level = engine::LogLevel::Info;
    engine::Log::ParseLevel(options.logLevel, level);
    engine::Log::SetLevel(level);

    // --replay: the recorded session's start, whatever else the command line says.
    std::optional<bot::InputRecording> replay;
    if (!options.replay.empty()) {
        try {
            replay = bot::InputRecording::Read(options.replay);
        } catch (const engine::DataError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        if (!services::ParseLocalAdMode(replay->ads)) {
            std::fprintf(stderr, "%s: line 1: ads: unknown ad mode '%s'\n", options.replay.c_str(), replay->ads.c_str());
            return 1;
        }
        options.seed = replay->seed;
        options.seedGiven = true;
        options.fixedDt = replay->fixedDt;  // 0: each frame's recorded time
        options.ads = replay->ads;
        options.windowWidth = replay->windowWidth;
        options.windowHeight = replay->windowHeight;
        options.scene = replay->scene;
        options.level = replay->level;
    }

    const std::string assets = app::FindAssetRoot(options.assets, argc > 0 ? argv[0] : nullptr);
    if (assets.empty()) {
        std::fprintf(stderr, "no asset folder with scenes/build.json found%s%s\n",
                     options.assets.empty() ? "" : " at ", options.assets.c_str());
        return 1;
    }

    std::string dataError;
    const auto dataDir = engine::ResolveDataDirectory(options.dataDir, dataError);
    if (!dataDir) {
        std::fprintf(stderr, "data directory: %s\n", dataError.c_str());
        return 1;
    }
    engine::Prefs::Open(*dataDir);
    // The record the session starts from goes into a recording; a replay starts from that one and
    // leaves the progress in the data directory alone.
    std::optional<std::string> startRecord;
    if (engine::Prefs::Instance().HasKey(managers::PrefsKeys::kUserData))
        startRecord = engine::Prefs::Instance().GetString(managers::PrefsKeys::kUserData);
    if (replay) app::ReplayProgress(replay->record);

    engine::EngineSettings settings;
    settings.assetRoot = assets;
    settings.seed = options.seedGiven ? options.seed : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    settings.fixedClock = options.fixedDt > 0;
    engine::Engine& engine = engine::Engine::Get();
    engine.Init(settings);

    // The built-in ad network, in the mode the command line asks for, for the whole run.
    services::LocalAdNetworkSettings adSettings;
    adSettings.mode = services::ParseLocalAdMode(options.ads).value_or(services::LocalAdMode::Available);
    // Real time: the network answers when it gets to it; a fixed frame time waits for its answers.
    // A recorded or replayed session waits too, so that the replay sees the same answers.
    adSettings.lockstep = options.fixedDt > 0 || !options.recordInput.empty() || replay.has_value();
    auto ads = std::make_unique<services::LocalAds>(adSettings);

    // The bot (or a replay) feeds its input before the platform's input step, so it comes first.
    services::LocalAds* adsPtr = ads.get();
    std::unique_ptr<bot::AutoplaySession> autoplay;
    std::unique_ptr<bot::InputReplayer> replayer;
    std::unique_ptr<bot::InputRecorder> recorder;
    if (options.autoplay > 0 || replay) {
        autoplay = std::make_unique<bot::AutoplaySession>(options.autoplay, [adsPtr] { return adsPtr->screen(); }, stdout);
        engine.AddSystem(autoplay.get());
    }
    if (replay) {
        replayer = std::make_unique<bot::InputReplayer>(*replay);
        engine.AddSystem(replayer.get());
    }
    if (!options.recordInput.empty()) {
        bot::InputRecording header;
        header.seed = settings.seed;
        header.fixedDt = options.fixedDt;
        header.ads = options.ads;
        header.windowWidth = options.windowWidth;
        header.windowHeight = options.windowHeight;
        header.scene = options.scene;
        header.level = options.level;
        header.record = replay ? replay->record : startRecord;
        recorder = std::make_unique<bot::InputRecorder>();
        std::string error;
        if (!recorder->Open(options.recordInput, header, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            engine.Shutdown();
            return 1;
        }
        engine.AddSystem(recorder.get());
    }

    app::Platform platform;
    if (const int rc = platform.Start(options, assets, dataDir->string()); rc != 0) {
        engine.Shutdown();
        return rc;
    }

    auto& scenes = engine.scenes();
    auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        engine.Shutdown();
        platform.Stop();
        return 1;
    };
    bool levelApplied = false;
    try {
        scenes.LoadBuildList();
        if (scenes.buildList().empty()) throw engine::DataError("scenes/build.json", "", "the build list is empty");
        const std::string start = app::ResolveStartScene(options);
        if (options.level >= 0) {
            app::KeepProgressInMemory();
            std::printf("rookmarch: playing level %d for this run only; progress is not saved\n", options.level);
            std::fflush(stdout);
        }
        // The loading scene brings the long-lived managers; a later scene started directly gets them here.
        if (start != scenes.buildList()[0]) {
            if (auto error = managers::BringLongLivedManagers()) return fail(*error);
            if (options.level >= 0) {
                app::ApplyLevelOverride(options.level);
                levelApplied = true;
            }
        }
        scenes.LoadSceneNow(start);
        // Bad data met while the scene woke stops the start before its first frame, in which the
        // scene's behaviours would begin to play (and save) on it.
        if (auto error = engine.TakeDataError()) return fail(*error);
    } catch (const engine::DataError& e) {
        return fail(e.what());
    }

    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    long long frames = 0;
    int exitCode = 0;
    while (!engine.quitRequested() && !(options.maxFrames > 0 && frames >= options.maxFrames)) {
        float dt = options.fixedDt;
        if (dt <= 0 && replayer) {
            dt = replayer->FrameTime(frames + 1);
        } else if (dt <= 0) {
            const auto now = clock::now();
            dt = frames == 0 ? 0.0f : std::chrono::duration<float>(now - last).count();
            last = now;
        }
        engine.Frame(dt);
        ++frames;
        // The start-up scene's first frame runs every Start: a bad table or template met there
        // (or in its Awake calls) fails the start-up.
        if (frames == 1) {
            if (auto error = engine.TakeDataError()) return fail(*error);
            // Started in the loading scene: its DataManager has woken now.
            if (options.level >= 0 && !levelApplied) {
                try {
                    app::ApplyLevelOverride(options.level);
                } catch (const engine::DataError& e) {
                    return fail(e.what());
                }
            }
        }
        // A scene switch that failed (the loading screen's gameplay scene, a bad file) leaves the
        // player nowhere to go: stop with the file named.
        if (auto failure = scenes.TakeLoadFailure()) return fail(*failure);
        if (const int rc = platform.AfterFrame(frames); rc != 0) { exitCode = rc > 0 ? rc : 0; break; }
        // Without vsync or a fixed clock, hold the target frame rate instead of spinning.
        const int fps = engine::Time::targetFrameRate();
        if (options.fixedDt <= 0 && !replayer && fps > 0 && !platform.PacedByDisplay()) {
            const auto frameEnd = last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(frameEnd);
        }
    }

    if (autoplay && exitCode == 0) exitCode = autoplay->ExitCode();
    if (recorder) recorder->Finish(autoplay ? autoplay->runsReported() : 0);
    if (exitCode == 0) exitCode = platform.AtExit();

    // Scenes unload while the backends still exist; then the backends go.
    engine.Shutdown();
    autoplay.reset();
    replayer.reset();
    recorder.reset();
    ads.reset();
    platform.Stop();
    return exitCode;
}
