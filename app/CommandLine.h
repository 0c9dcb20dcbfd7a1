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
    float fixedDt = 0.0f;  // 0: real time
    int autoplay = 0;
    long long maxFrames = 0;  // 0: no limit
    std::string ads = "available";
    std::string screenshot;
    int atFrame = 0;
    int windowWidth = 540, windowHeight = 960;
    std::string logLevel = "info";
};

// "540x960" -> 540, 960. False for anything else, or sizes outside 64..8192.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// Parses argv. Returns an exit code when the program should stop at once (help, bad option), else nothing.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& out);

}  // namespace rookmarch::app
