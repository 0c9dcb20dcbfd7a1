#pragma once

// Runs the real executable for the tests of this folder.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace apptest {

struct GameRun {
    int exitCode = -1;  // -1: killed, or it ran past the time limit
    std::string out;    // the command, then everything it printed
};

// Runs `rookmarch --headless --data-dir DIR/data ARGS` with its output kept in DIR/out.txt; `env`
// (NAME=VALUE ...) goes before it. The time limit turns a game that waits forever into a failure.
inline GameRun RunGame(const std::filesystem::path& dir, const std::string& args, const std::string& env = "",
                       int timeoutSeconds = 600) {
    std::filesystem::create_directories(dir / "data");
    const std::string cmd = env + " timeout " + std::to_string(timeoutSeconds) + " " + std::string(ROOKMARCH_GAME_EXE) +
                            " --headless --data-dir " + (dir / "data").string() + " " + args + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    GameRun run;
    const int status = std::system(cmd.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.exitCode = code == 124 ? -1 : code;
    std::ifstream in(dir / "out.txt");
    run.out = cmd + "\n" + std::string(std::istreambuf_iterator<char>(in), {});
    return run;
}

}  // namespace apptest
