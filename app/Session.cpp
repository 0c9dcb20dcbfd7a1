#include "app/Session.h"

#include "app/AssetRoot.h"
#include "app/LevelPreview.h"
#include "app/SceneStart.h"

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/DataDirectory.h"
#include "engine/prefs/Prefs.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/InputRecorder.h"
#include "game/bot/InputRecording.h"
#include "game/data/PrefsKeys.h"
#include "game/gameplay/LongLivedManagers.h"
#include "game/services/AdScreen.h"
#include "game/services/LocalAds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace rookmarch::app {

namespace {
// For tests only: every background scene load takes at least this many milliseconds, as on a
// machine too busy to finish it in time.
constexpr const char* kSlowLoadVariable = "ROOKMARCH_TEST_SLOW_SCENE_LOAD_MS";

float SlowLoadSecondsForTests() {
    const char* text = std::getenv(kSlowLoadVariable);
    if (!text || !*text) return 0.0f;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 60000) {
        engine::Log::Warn("{}: expected milliseconds from 0 to 60000, got '{}'; ignored", kSlowLoadVariable, text);
        return 0.0f;
    }
    return static_cast<float>(ms) / 1000.0f;
}
}  // namespace

Session::Session() = default;
Session::~Session() { Teardown(); }

std::optional<int> Session::Start(int argc, char** argv) {
    if (auto code = ParseCommandLine(argc, argv, options_)) return code;

    engine::LogLevel level = engine::LogLevel::Info;
    engine::Log::ParseLevel(options_.logLevel, level);
    engine::Log::SetLevel(level);

    if (auto code = TakeReplay()) return code;
    assets_ = FindAssetRoot(options_.assets, argc > 0 ? argv[0] : nullptr);
    if (assets_.empty()) {
        std::fprintf(stderr, "no asset folder with scenes/build.json found%s%s\n",
                     options_.assets.empty() ? "" : " at ", options_.assets.c_str());
        return 1;
    }
    if (auto code = OpenDataDirectory()) return code;
    StartEngine();
    if (auto code = AddInputSystems()) return Stop(*code);
    platformUp_ = true;
    if (const int rc = platform_.Start(options_, assets_); rc != 0) return Stop(rc);
    if (options_.previewLevel > 0) {
        preview_ = std::make_unique<LevelPreview>();
        engine::Engine::Get().AddSystem(preview_.get());
    }
    if (auto code = LoadStartScene()) return Stop(*code);
    return std::nullopt;
}

// --replay: the recorded session's start, whatever else the command line says.
std::optional<int> Session::TakeReplay() {
    if (options_.replay.empty()) return std::nullopt;
    try {
        replay_ = std::make_unique<bot::InputRecording>(bot::InputRecording::Read(options_.replay));
    } catch (const engine::DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (!services::ParseLocalAdMode(replay_->ads)) {
        std::fprintf(stderr, "%s: line 1: ads: unknown ad mode '%s'\n", options_.replay.c_str(), replay_->ads.c_str());
        return 1;
    }
    options_.seed = replay_->seed;
    options_.seedGiven = true;
    options_.fixedDt = replay_->fixedDt;  // 0: each frame's recorded time
    options_.ads = replay_->ads;
    options_.windowWidth = replay_->windowWidth;
    options_.windowHeight = replay_->windowHeight;
    options_.scene = replay_->scene;
    options_.level = replay_->level;
    return std::nullopt;
}

std::optional<int> Session::OpenDataDirectory() {
    std::string error;
    const auto dir = engine::ResolveDataDirectory(options_.dataDir, error);
    if (!dir) {
        std::fprintf(stderr, "data directory: %s\n", error.c_str());
        return 1;
    }
    dataDir_ = *dir;
    engine::Prefs::Open(dataDir_);
    // The record the session starts from goes into a recording; a replay starts from that one and
    // leaves the progress in the data directory alone.
    if (engine::Prefs::Instance().HasKey(managers::PrefsKeys::kUserData))
        startRecord_ = engine::Prefs::Instance().GetString(managers::PrefsKeys::kUserData);
    if (replay_) ReplayProgress(replay_->record);
    return std::nullopt;
}

void Session::StartEngine() {
    engine::EngineSettings settings;
    settings.assetRoot = assets_;
    seed_ = options_.seedGiven ? options_.seed : static_cast<uint64_t>(Clock::now().time_since_epoch().count());
    settings.seed = seed_;
    // A session that must repeat (a fixed frame time, a recording, a replay) reads no wall clock:
    // its real time is the sum of its frames' times.
    settings.fixedClock = options_.fixedDt > 0 || !options_.recordInput.empty() || replay_;
    engine::Engine& engine = engine::Engine::Get();
    engine.Init(settings);
    engineUp_ = true;
    if (const float slow = SlowLoadSecondsForTests(); slow > 0) engine.scenes().SetBackgroundLoadDelay(slow);

    // The built-in ad network, in the mode the command line asks for, for the whole run.
    services::LocalAdNetworkSettings ads;
    ads.mode = services::ParseLocalAdMode(options_.ads).value_or(services::LocalAdMode::Available);
    // Real time: the network answers when it gets to it; a fixed frame time waits for its answers.
    // A recorded or replayed session waits too, so that the replay sees the same answers.
    ads.lockstep = options_.fixedDt > 0 || !options_.recordInput.empty() || replay_;
    ads_ = std::make_unique<services::LocalAds>(ads);
}

// The bot (or a replay) feeds its input before the platform's input step, so it comes first.
std::optional<int> Session::AddInputSystems() {
    engine::Engine& engine = engine::Engine::Get();
    if (options_.autoplay > 0 || replay_) {
        services::LocalAds* ads = ads_.get();
        autoplay_ = std::make_unique<bot::AutoplaySession>(options_.autoplay, [ads] { return ads->screen(); }, stdout,
                                                            options_.autoplayTries);
        engine.AddSystem(autoplay_.get());
    }
    if (replay_) {
        replayer_ = std::make_unique<bot::InputReplayer>(*replay_);
        engine.AddSystem(replayer_.get());
    }
    if (!options_.recordInput.empty()) {
        bot::InputRecording header;
        header.seed = seed_;
        header.fixedDt = options_.fixedDt;
        header.ads = options_.ads;
        header.windowWidth = options_.windowWidth;
        header.windowHeight = options_.windowHeight;
        header.scene = options_.scene;
        header.level = options_.level;
        header.record = replay_ ? replay_->record : startRecord_;
        recorder_ = std::make_unique<bot::InputRecorder>();
        std::string error;
        if (!recorder_->Open(options_.recordInput, header, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        engine.AddSystem(recorder_.get());
    }
    return std::nullopt;
}

std::optional<int> Session::LoadStartScene() {
    engine::Engine& engine = engine::Engine::Get();
    engine::SceneManager& scenes = engine.scenes();
    try {
        scenes.LoadBuildList();
        if (scenes.buildList().empty()) throw engine::DataError("scenes/build.json", "", "the build list is empty");
        const std::string start = ResolveStartScene(options_);
        if (options_.level >= 0) {
            KeepProgressInMemory();
            if (options_.previewLevel <= 0)
                std::printf("rookmarch: playing level %d for this run only; progress is not saved\n", options_.level);
            std::fflush(stdout);
        }
        // The loading scene brings the long-lived managers as it wakes; a later scene started
        // directly gets them before it wakes, so its behaviours find them.
        const bool bringsManagers = start == scenes.buildList()[0];
        if (bringsManagers) {
            scenes.LoadSceneNow(start);
        } else if (auto error = managers::BringLongLivedManagers()) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
        // Bad data met while the scene woke stops the start before its first frame, in which the
        // scene's behaviours would begin to play (and save) on it.
        if (auto error = engine.TakeDataError()) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
        ApplyLevelOption();
        if (!bringsManagers) {
            scenes.LoadSceneNow(start);
            if (auto error = engine.TakeDataError()) {
                std::fprintf(stderr, "%s\n", error->c_str());
                return 1;
            }
        }
    } catch (const engine::DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return std::nullopt;
}

// --level N, the one place it goes in: the managers are up and no run has begun yet.
void Session::ApplyLevelOption() {
    if (options_.previewLevel > 0)
        ApplyPreviewLevel(options_.previewLevel);
    else if (options_.level >= 0)
        ApplyLevelOverride(options_.level);
}

float Session::NextFrameTime() {
    if (options_.fixedDt > 0) return options_.fixedDt;
    if (replayer_) return replayer_->FrameTime(static_cast<int>(frames_ + 1));
    const Clock::time_point now = Clock::now();
    const float dt = frames_ == 0 ? 0.0f : std::chrono::duration<float>(now - frameStart_).count();
    frameStart_ = now;
    // A stall (a debugger, a machine asleep) counts as one long frame at most, the longest a
    // recording of the session can hold.
    return std::min(dt, bot::InputRecording::kMaxFrameTime);
}

bool Session::Step() {
    if (finished_) return false;
    engine::Engine& engine = engine::Engine::Get();
    engine.Frame(NextFrameTime());
    ++frames_;
    // Bad data stops the game with the file named, whenever it is met: on the start-up scene's
    // first frame (every Start runs there) or as a later scene wakes (the gameplay scene building
    // its track from a broken template), which would otherwise leave the player on a scene that
    // never plays.
    if (auto error = engine.TakeDataError()) return Fail(*error);
    // A scene switch that failed (the loading screen's gameplay scene, a bad file) leaves the
    // player nowhere to go: stop with the file named.
    if (auto failure = engine.scenes().TakeLoadFailure()) return Fail(*failure);
    if (preview_ && !preview_->failure().empty()) return Fail(preview_->failure());
    if (const int rc = platform_.AfterFrame(); rc != 0) {
        exitCode_ = rc > 0 ? rc : 0;
        finished_ = true;
        return false;
    }
    if (engine.quitRequested() || (options_.maxFrames > 0 && frames_ >= options_.maxFrames)) {
        finished_ = true;
        return false;
    }
    return true;
}

void Session::WaitForNextFrame() {
    const int fps = engine::Time::targetFrameRate();
    if (options_.fixedDt > 0 || replayer_ || fps <= 0 || platform_.PacedByDisplay()) return;
    std::this_thread::sleep_until(frameStart_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps)));
}

bool Session::Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    exitCode_ = 1;
    failed_ = true;
    finished_ = true;
    return false;
}

int Session::Finish() {
    if (!failed_) {
        if (autoplay_ && exitCode_ == 0) exitCode_ = autoplay_->ExitCode();
        if (recorder_) recorder_->Finish(autoplay_ ? autoplay_->runsReported() : 0);
        if (exitCode_ == 0) exitCode_ = platform_.AtExit();
    }
    Teardown();
    return exitCode_;
}

int Session::Stop(int code) {
    Teardown();
    return code;
}

// Scenes unload while the backends still exist; then the backends go.
void Session::Teardown() {
    if (preview_ && engineUp_) engine::Engine::Get().RemoveSystem(preview_.get());
    if (engineUp_) engine::Engine::Get().Shutdown();
    engineUp_ = false;
    preview_.reset();
    autoplay_.reset();
    replayer_.reset();
    recorder_.reset();
    ads_.reset();
    if (platformUp_) platform_.Stop();
    platformUp_ = false;
}

}  // namespace rookmarch::app
