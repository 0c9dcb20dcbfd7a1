/*
 * Turns argv into an Options record with CLI11, then applies the rules that span several options.
 * CLI11 writes values straight into the fields, so an option that is not given keeps the default
 * the record came with. The window size is the exception: it goes through a local string and
 * ParseWindowSize. These later checks run only after a successful parse, and the first one that
 * fails prints to stderr and returns exit code 2.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <charconv>

namespace rookmarch::app {

// Splits at the first x and demands that each number fill its side completely: 540x960x2 fails
// because the second number stops at the next x. The outputs are written after all the checks, so
// a false result leaves them as they were.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [pw, ew] = std::from_chars(begin, begin + x, w);
    // For "540x" this range is empty, which from_chars reports as an error, so a missing number is
    // refused like a bad one.
    auto [ph, eh] = std::from_chars(begin + x + 1, end, h);
    if (ew != std::errc() || eh != std::errc() || pw != begin + x || ph != end) return false;
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

std::optional<int> ParseCommandLine(int argc, char** argv, Options& o) {
    CLI::App cli{"Rookmarch: lead a crowd of fighters down the track and storm the castle."};
    std::string window;
    cli.add_flag("--headless", o.headless, "No window and no sound: null renderer and null audio");
    cli.add_option("--data-dir", o.dataDir, "Where progress is kept (default $XDG_DATA_HOME/rookmarch or ~/.local/share/rookmarch)");
    cli.add_option("--assets", o.assets, "The asset folder (default: assets/ beside the program or in the source tree)");
    // The callback records that a seed was given, because an explicit 0 could not be told from the
    // default.
    cli.add_option("--seed", o.seed, "Seed of the random generator")->each([&](const std::string&) { o.seedGiven = true; });
    cli.add_option("--fixed-dt", o.fixedDt, "Advance every frame by exactly S seconds")->check(CLI::PositiveNumber);
    cli.add_option("--autoplay", o.autoplay, "A built-in bot plays N runs through the real screens and exits")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--max-frames", o.maxFrames, "Exit after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--ads", o.ads, "How the local ad service behaves")
        ->check(CLI::IsMember({"available", "none", "fail-show", "close-early"}));
    cli.add_option("--screenshot", o.screenshot, "Render offscreen and write a PNG to FILE (with --at-frame)");
    cli.add_option("--at-frame", o.atFrame, "Frame at which --screenshot is taken")->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot-on", o.screenshotOn,
                   "Take --screenshot when the game reaches this moment: loading, menu, settings, privacy, ...");
    cli.add_option("--input-script", o.inputScript, "Feed taps and holds from FILE (steps: wait, frames, tap, hold, quit)");
    cli.add_option("--window", window, "Window size WxH (default 540x960)");
    cli.add_option("--log-level", o.logLevel, "debug, info, warn, error or off")
        ->check(CLI::IsMember({"debug", "info", "warn", "warning", "error", "off"}));
    cli.add_option("--scene", o.scene, "Start in this scene of the build list (name or build index)");
    cli.add_option("--level", o.level, "Play level N (0-based) for this run only; nothing is saved")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--hold-finger", o.holdFinger, "Hold a finger on the screen centre from the second frame on, once the scene is up (screenshots, bots)");
    cli.add_option("--record-input", o.recordInput, "Write the seed, frame time and pointer input of every frame to FILE");
    cli.add_option("--replay", o.replay, "Play back a session recorded with --record-input (its seed, frame time and input)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError. For it, exit prints the help text and
        // returns 0; for a real error it prints the message and returns a non-zero code.
        return cli.exit(e);
    }
    if (!window.empty() && !ParseWindowSize(window, o.windowWidth, o.windowHeight)) {
        std::fprintf(stderr, "--window: expected WxH between 64 and 8192, for example 540x960, got '%s'\n", window.c_str());
        return 2;
    }
    if (!o.replay.empty() && o.autoplay > 0) {
        std::fprintf(stderr, "--replay plays the recorded input; it cannot be combined with --autoplay\n");
        return 2;
    }
    // atFrame starts at 0, so an explicit --at-frame 0 passes the parser but counts here as no
    // frame named.
    if (!o.screenshot.empty() && o.atFrame <= 0 && o.screenshotOn.empty()) {
        std::fprintf(stderr, "--screenshot needs --at-frame N (N >= 1) or --screenshot-on MOMENT\n");
        return 2;
    }
    // A frame number and a moment are two ways to choose the same picture, so just one of them may
    // be given.
    if (!o.screenshotOn.empty() && (o.screenshot.empty() || o.atFrame > 0)) {
        std::fprintf(stderr, "--screenshot-on needs --screenshot FILE and no --at-frame\n");
        return 2;
    }
    return std::nullopt;
}

}  // namespace rookmarch::app
