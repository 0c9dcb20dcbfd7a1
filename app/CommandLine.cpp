/*
 * Turns argv into a filled Options, or into an exit code when the program should not go on. CLI11
 * splits the arguments and stores flags and plain strings straight into Options, while numbers and
 * the window size arrive as text and are read here with their own range checks. After those,
 * --preview-level fills in the options it implies, and the checks that follow compare options with
 * each other, so they see the filled-in values too. The first problem found is printed to stderr
 * and ends the parsing; by then Options may be partly filled.
 */
#include "app/CommandLine.h"

#include "game/bot/InputRecording.h"
#include "game/ui/ScreenMoments.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace rookmarch::app {

// Splits at the first 'x' and reads a number on either side of it. Both outputs are written
// together at the end, so on false they keep what they held, which lets the caller pass the
// defaults in Options directly.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [pw, ew] = std::from_chars(begin, begin + x, w);
    auto [ph, eh] = std::from_chars(begin + x + 1, end, h);
    // Each number must use up its whole side: "540x960px" stops at the 'p' and "540x960x2" at the
    // second 'x', so both are refused. An empty side, as in "x960", gives no number and sets the
    // error code.
    if (ew != std::errc() || eh != std::errc() || pw != begin + x || ph != end) return false;
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

namespace {
// A whole number in [lo, hi], all of `text` ("-1" is no seed, and a number past the type is no
// number at all rather than its largest value).
template <typename T>
std::optional<std::string> ReadWhole(const char* option, const std::string& text, T lo, T hi, std::string_view meaning, T& out) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars skips no leading space and takes no '+', so " 5" and "+5" are refused too.
    // `meaning` is glued right behind the upper limit and so brings its own leading space:
    // --autoplay 0 gives "--autoplay: expected a whole number from 1 to 1000000 runs, got '0'". On
    // refusal `out` keeps its default.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v < lo || v > hi)
        return fmt::format("{}: expected a whole number from {} to {}{}, got '{}'", option, lo, hi, meaning, text);
    out = v;
    return std::nullopt;
}

// --fixed-dt: seconds a frame advances. The range is the one a recording of the session keeps.
std::optional<std::string> ReadFrameTime(const std::string& text, float& out) {
    using R = bot::InputRecording;
    const std::string range = fmt::format("--fixed-dt: expected seconds from {} to {}, got '{}'", R::kMinFixedFrameTime,
                                          R::kMaxFrameTime, text);
    // On an empty string strtod returns 0 and leaves `end` on the closing zero byte, so the test
    // for leftover characters below would not notice that there was no number.
    if (text.empty()) return range;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // NaN fails both comparisons, so the test is written to let only numbers inside through.
    if (*end != '\0' || !(v >= R::kMinFixedFrameTime && v <= R::kMaxFrameTime)) return range;
    out = static_cast<float>(v);
    return std::nullopt;
}
}  // namespace

// --preview-level N: the gameplay scene with row N - 1 played out of turn, on a fixed clock, no
// ads, a wide picture unless --window says otherwise, taken on the third frame unless --at-frame.
static std::optional<int> TakePreviewDefaults(Options& o, bool windowGiven) {
    // Has to run before the assignments below: it tells given options from absent ones by their
    // defaults, and once o.scene and o.level are set it would refuse every preview.
    if (o.autoplay > 0 || !o.replay.empty() || !o.recordInput.empty() || !o.inputScript.empty() || o.holdFinger ||
        o.level >= 0 || !o.scene.empty() || !o.screenshotOn.empty()) {
        std::fprintf(stderr, "--preview-level pictures a track as it stands: it goes with --screenshot FILE [--at-frame N], "
                             "--window, --seed, --fixed-dt and --assets only\n");
        return 2;
    }
    if (o.headless && o.screenshot.empty()) {
        std::fprintf(stderr, "--preview-level needs --screenshot FILE, or a window (no --headless)\n");
        return 2;
    }
    o.scene = "gameplay";
    // The option counts from 1 and the level table from 0: --preview-level 5 plays row 4.
    o.level = o.previewLevel - 1;
    o.ads = "none";
    if (o.fixedDt <= 0) o.fixedDt = 0.02f;
    if (!o.screenshot.empty() && o.atFrame <= 0) o.atFrame = 3;
    // LevelPreview sets up its camera and labels on its second Input call, so frame 1 would still
    // show the ordinary game view. A picture with no frame given has just been moved to 3, so this
    // catches an explicit --at-frame 1.
    if (o.atFrame == 1) {
        std::fprintf(stderr, "--preview-level: the track is pictured from frame 2 on; --at-frame must be 2 or more\n");
        return 2;
    }
    // Options holds 540x960 by default, so the sizes alone cannot say whether --window was used;
    // the flag keeps a 540x960 that was asked for.
    if (!windowGiven) {
        o.windowWidth = 2400;
        o.windowHeight = 640;
    }
    return std::nullopt;
}

std::optional<int> ParseCommandLine(int argc, char** argv, Options& o) {
    CLI::App cli{"Rookmarch: lead a crowd of fighters down the track and storm the castle."};
    // Raw texts of the values that are converted by hand after the parse. An absent option leaves
    // its text empty; cli.count tells that apart from one given an empty value, which the readers
    // above refuse.
    std::string window, seed, fixedDt, autoplay, autoplayTries, maxFrames, atFrame, level, preview;
    cli.add_flag("--headless", o.headless, "No window and no sound: null renderer and null audio (--record-audio still records)");
    cli.add_option("--data-dir", o.dataDir, "Where progress is kept (default $XDG_DATA_HOME/rookmarch or ~/.local/share/rookmarch)");
    cli.add_option("--assets", o.assets, "The asset folder (default: assets/ beside the program or in the source tree)");
    cli.add_option("--seed", seed, "Seed of the random generator, 0 to 18446744073709551615 (default: from the clock)")
        ->type_name("N");
    cli.add_option("--fixed-dt", fixedDt,
                   fmt::format("Advance every frame by exactly S seconds, {} to {} (default: the machine's pace)",
                               bot::InputRecording::kMinFixedFrameTime, bot::InputRecording::kMaxFrameTime))
        ->type_name("S");
    cli.add_option("--autoplay", autoplay,
                   fmt::format("A built-in bot plays N runs (1 to {}) through the real screens and exits", kMaxAutoplayRuns))
        ->type_name("N");
    cli.add_option("--autoplay-tries", autoplayTries,
                   fmt::format("With --autoplay and --level: a level the bot loses N times in a row (1 to {}) is left "
                               "for the next row; after the last row the session ends (scripts/balance)",
                               kMaxAutoplayTries))
        ->type_name("N");
    cli.add_option("--max-frames", maxFrames, "Exit after N frames (0: no limit)")
        ->type_name("N");
    // A word outside the set makes cli.parse throw, so this option needs no check further down;
    // the same goes for --log-level.
    cli.add_option("--ads", o.ads, "How the local ad service behaves")
        ->check(CLI::IsMember({"available", "none", "fail-show", "close-early"}));
    cli.add_option("--screenshot", o.screenshot, "Render offscreen and write a PNG to FILE (with --at-frame)");
    cli.add_option("--at-frame", atFrame, "Frame at which --screenshot is taken (1 is the first)")
        ->type_name("N");
    cli.add_option("--screenshot-on", o.screenshotOn, "Take --screenshot when the game reaches this moment: " + ui::ScreenMomentList());
    cli.add_option("--input-script", o.inputScript, "Feed taps and holds from FILE (steps: wait, frames, tap, hold, quit)");
    cli.add_option("--window", window, "Window size WxH (default 540x960)");
    cli.add_option("--log-level", o.logLevel, "debug, info, warn, error or off")
        ->check(CLI::IsMember({"debug", "info", "warn", "warning", "error", "off"}));
    cli.add_option("--scene", o.scene, "Start in this scene of the build list (name or build index)");
    cli.add_option("--level", level, "Play level N (0-based row of the level table) for this run only; nothing is saved")
        ->type_name("N");
    cli.add_option("--preview-level", preview,
                   "The whole track of level N (1-based, as the balance report counts) from above with its "
                   "module names, for designers: with --screenshot FILE a picture, else a window")
        ->type_name("N");
    cli.add_flag("--hold-finger", o.holdFinger, "Hold a finger on the screen centre from the second frame on, once the scene is up (screenshots, bots)");
    cli.add_option("--record-input", o.recordInput, "Write the seed, frame time and pointer input of every frame to FILE");
    cli.add_option("--replay", o.replay, "Play back a session recorded with --record-input (its seed, frame time and input)");
    cli.add_option("--record-audio", o.recordAudio,
                   "Write what the game plays to FILE, a 16-bit stereo wave at 44.1 kHz (also with --headless)")
        ->type_name("FILE");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help arrives here as an exception too: exit prints the help and returns 0. The
        // optional then holds 0, which still tells the caller to stop, unlike an empty one.
        return cli.exit(e);
    }
    // Every value is checked here, before anything starts: a value outside its range is refused
    // naming the range, never clamped or wrapped into a different game.
    std::optional<std::string> refused;
    // Each reader runs only while `refused` is empty, so the message is about the first bad option
    // in the order of these lines, not in the order typed.
    if (cli.count("--seed") && !refused) {
        // T is spelled out because the literal 0 is an int and would clash with uint64_t in
        // deduction. seedGiven is kept apart since 0 is a valid seed and cannot stand for a
        // missing one.
        refused = ReadWhole<uint64_t>("--seed", seed, 0, std::numeric_limits<uint64_t>::max(), "", o.seed);
        o.seedGiven = !refused;
    }
    if (cli.count("--fixed-dt") && !refused) refused = ReadFrameTime(fixedDt, o.fixedDt);
    if (cli.count("--autoplay") && !refused) refused = ReadWhole("--autoplay", autoplay, 1, kMaxAutoplayRuns, " runs", o.autoplay);
    if (cli.count("--autoplay-tries") && !refused)
        refused = ReadWhole("--autoplay-tries", autoplayTries, 1, kMaxAutoplayTries, " tries", o.autoplayTries);
    if (cli.count("--max-frames") && !refused)
        refused = ReadWhole<long long>("--max-frames", maxFrames, 0, std::numeric_limits<long long>::max(), " (0: no limit)", o.maxFrames);
    if (cli.count("--at-frame") && !refused)
        refused = ReadWhole("--at-frame", atFrame, 1, std::numeric_limits<int>::max(), "", o.atFrame);
    if (cli.count("--level") && !refused) refused = ReadWhole("--level", level, 0, kMaxLevelRow, "", o.level);
    // The limit is one above that of --level because this count starts at 1: the largest value,
    // 1000001, becomes row 1000000.
    if (cli.count("--preview-level") && !refused)
        refused = ReadWhole("--preview-level", preview, 1, kMaxLevelRow + 1, " (level 1 is the table's first row)",
                            o.previewLevel);
    if (!o.screenshotOn.empty() && !refused && !ui::IsScreenMoment(o.screenshotOn))
        refused = fmt::format("--screenshot-on: no moment '{}'; the moments are {}", o.screenshotOn, ui::ScreenMomentList());
    if (refused) {
        std::fprintf(stderr, "%s\n", refused->c_str());
        return 2;
    }
    if (!window.empty() && !ParseWindowSize(window, o.windowWidth, o.windowHeight)) {
        std::fprintf(stderr, "--window: expected WxH between 64 and 8192, for example 540x960, got '%s'\n", window.c_str());
        return 2;
    }
    if (!o.replay.empty() && o.autoplay > 0) {
        std::fprintf(stderr, "--replay plays the recorded input; it cannot be combined with --autoplay\n");
        return 2;
    }
    // Must stay ahead of the --screenshot checks below: --preview-level 5 --screenshot a.png names
    // no frame and would be refused there, had atFrame not become 3 here.
    if (o.previewLevel > 0) {
        if (auto code = TakePreviewDefaults(o, !window.empty())) return code;
    }
    // Leaving a level unwon is no progress a player made: only a record kept in memory (--level)
    // may take it, and a recording could not replay it.
    if (o.autoplayTries > 0 && (o.autoplay <= 0 || o.level < 0 || !o.recordInput.empty())) {
        std::fprintf(stderr, "--autoplay-tries needs --autoplay N and --level N (the record stays in memory), "
                             "and no --record-input\n");
        return 2;
    }
    // This check and the next two work as a set. Past them, either no picture is asked for and
    // both triggers are unset, or --screenshot has exactly one trigger, a frame or a moment.
    if (!o.screenshot.empty() && o.atFrame <= 0 && o.screenshotOn.empty()) {
        std::fprintf(stderr, "--screenshot needs --at-frame N (N >= 1) or --screenshot-on MOMENT\n");
        return 2;
    }
    if (!o.screenshotOn.empty() && (o.screenshot.empty() || o.atFrame > 0)) {
        std::fprintf(stderr, "--screenshot-on needs --screenshot FILE and no --at-frame\n");
        return 2;
    }
    if (o.atFrame > 0 && o.screenshot.empty()) {
        std::fprintf(stderr, "--at-frame names the frame of --screenshot FILE, which is missing\n");
        return 2;
    }
    return std::nullopt;
}

}  // namespace rookmarch::app
