#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rookmarch::app {

// Everything the command line can ask for.
struct Options {
    bool headless = false;
    std::string dataDir;
    std::string assets;
    uint64_t seed = 0;
    bool seedGiven = false;
    float fixedDt = 0.0f;  // 0: the machine's pace
    int autoplay = 0;         // 0: no bot
    int autoplayTries = 0;    // with --autoplay and --level: a level lost this often is left for the next; 0: never
    long long maxFrames = 0;  // 0: no limit
    std::string ads = "available";
    std::string screenshot;
    int atFrame = 0;
    std::string screenshotOn;  // take --screenshot when the game marks this moment ("menu", "settings", ...)
    std::string inputScript;   // fingers fed from this file (see app/InputScript.h)
    int windowWidth = 540, windowHeight = 960;
    std::string logLevel = "info";
    std::string scene;        // start in this scene of the build list (name or index); "" = index 0
    int level = -1;           // play this level (0-based row of the level table) and save nothing
    int previewLevel = 0;     // --preview-level: the level (1-based) whose track is pictured; 0: none
    bool holdFinger = false;  // a finger held down at the screen centre from the first frame
    std::string recordInput;  // write the pointer input of every frame here
    std::string replay;       // play a recorded session back from here
    std::string recordAudio;  // write what the game plays to this wave file
};

// --autoplay runs at most (a long soak is a few thousand).
inline constexpr int kMaxAutoplayRuns = 1000000;
// --autoplay-tries at most.
inline constexpr int kMaxAutoplayTries = 1000;
// --level rows at most; the level table itself says which rows exist.
inline constexpr int kMaxLevelRow = 1000000;

// "540x960" -> 540, 960. False for anything else, or sizes outside 64..8192.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// Parses argv. Returns an exit code when the program should stop at once (help, bad option), else nothing.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& out);

}  // namespace rookmarch::app
