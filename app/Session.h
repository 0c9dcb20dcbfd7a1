#pragma once

#include "app/CommandLine.h"
#include "app/Platform.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace rookmarch::bot {
class AutoplaySession;
class InputRecorder;
class InputReplayer;
struct InputRecording;
}  // namespace rookmarch::bot

namespace rookmarch::services {
class LocalAds;
}

namespace rookmarch::app {

class LevelPreview;

// One run of the program, from the command line to the exit status, in the steps a frame loop
// needs: Start once, Step once a frame until it says the session is over, then Finish. The desktop
// loop (main.cpp) waits between frames with WaitForNextFrame; a browser's loop calls Step from its
// own frame callback instead.
class Session {
public:
    Session();
    ~Session();

    // Reads the command line and brings the game up to its first frame. A value: the program ends
    // at once with that exit status (help, a refused option, bad data; the message is printed).
    std::optional<int> Start(int argc, char** argv);
    // Runs one frame. False once the session is over: the game quit, the frame limit or the
    // screenshot was reached, or something failed (its message printed).
    bool Step();
    // Desktop only: holds the target frame rate when nothing else paces the frames (no display
    // sync, no fixed clock, no replay).
    void WaitForNextFrame();
    // Ends the session: unloads the scenes, stops the backends; the program's exit status.
    int Finish();

    // The command line as the session took it (a replay's header already applied).
    const Options& options() const { return options_; }

private:
    using Clock = std::chrono::steady_clock;

    // The start, step by step; each returns an exit status to stop with.
    std::optional<int> TakeReplay();
    std::optional<int> OpenDataDirectory();
    void StartEngine();
    std::optional<int> AddInputSystems();
    std::optional<int> LoadStartScene();
    void ApplyLevelOption();

    float NextFrameTime();
    // Prints the message; the session is over with exit status 1.
    bool Fail(const std::string& message);
    // A start that failed: tears down what is up, returns `code`.
    int Stop(int code);
    void Teardown();

    Options options_;
    std::string assets_;
    std::filesystem::path dataDir_;
    std::unique_ptr<bot::InputRecording> replay_;
    std::optional<std::string> startRecord_;  // the record on disk when the session began
    uint64_t seed_ = 0;

    std::unique_ptr<services::LocalAds> ads_;
    std::unique_ptr<bot::AutoplaySession> autoplay_;
    std::unique_ptr<bot::InputReplayer> replayer_;
    std::unique_ptr<bot::InputRecorder> recorder_;
    std::unique_ptr<LevelPreview> preview_;
    Platform platform_;
    bool engineUp_ = false;
    bool platformUp_ = false;
    bool finished_ = false;
    bool failed_ = false;

    long long frames_ = 0;
    Clock::time_point frameStart_{};
    int exitCode_ = 0;
};

}  // namespace rookmarch::app
