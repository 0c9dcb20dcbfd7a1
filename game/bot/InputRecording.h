#pragma once

#include "engine/ui/Input.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace rookmarch::bot {

// Everything needed to play a session again: how it started and the pointer input of every frame.
// One JSON object per line: the header, then one line per frame that had input, then the end.
//   {"rookmarch_input":1,"seed":7,"fixed_dt":0.02,"ads":"available","window":[540,960],"runs":20,"record":"{...}"}
//   {"f":12,"e":[["down",0,270,480],["move",0,281.5,480],["up",0,281.5,480]]}
//   {"end":2140}
// A session played at the machine's pace ("fixed_dt":0) has a line for every frame with its time:
//   {"f":13,"dt":0.0166,"e":[]}
// A frame in which the platform gave the screen another size says so:
//   {"f":1,"screen":[1080,1920],"e":[]}
struct InputRecording {
    static constexpr int kVersion = 1;
    // The frame times a session runs at, in seconds: a fixed frame time lies in
    // [kMinFixedFrameTime, kMaxFrameTime], a frame played at the machine's pace in [0, kMaxFrameTime]
    // (the first frame takes no time).
    static constexpr float kMinFixedFrameTime = 0.0001f;
    static constexpr float kMaxFrameTime = 1.0f;

    struct Frame {
        int frame = 0;  // the engine's frame count when the events were applied
        std::optional<float> dt;  // the frame's time; none: the header's fixed frame time
        // The screen size in pixels from this frame on, when the platform changed it (a window's
        // drawable on a high-density display, a resize); the events are in its pixels.
        std::optional<std::array<int, 2>> screen;
        std::vector<engine::Input::RawEvent> events;
    };

    uint64_t seed = 0;
    float fixedDt = 0.02f;  // 0: every frame's time is in its line
    std::string ads = "available";
    int windowWidth = 540, windowHeight = 960;
    std::string scene;                  // the scene it started in ("" the build list's first)
    int level = -1;                     // --level it played, or -1
    int runs = 0;                       // runs the session ended, as far as its recorder saw
    std::optional<std::string> record;  // the progress record ("USER_DATA") it started from
    std::vector<Frame> frames;
    int endFrame = 0;                   // the session's last frame; 0 when it never finished writing

    // Throws engine::DataError naming the file and the line for anything it cannot read.
    static InputRecording Read(const std::filesystem::path& path);
};

// Writes a recording as the session goes, one line per frame flushed at once, so a crash keeps
// every frame before it. The end line comes with Finish.
class InputRecordingWriter {
public:
    // False with `error` set when the file cannot be created.
    bool Open(const std::filesystem::path& path, const InputRecording& header, std::string& error);
    // Writes nothing for a frame without events unless its time or a new screen size is to be kept.
    void WriteFrame(const InputRecording::Frame& frame);
    void Finish(int endFrame, int runs);
    bool IsOpen() const { return out_.is_open(); }

private:
    std::ofstream out_;
};

}  // namespace rookmarch::bot
