#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/ui/Input.h"
#include "game/bot/InputRecording.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace rookmarch::bot {

// Writes down every pointer event the frames apply (the bot's or a person's) with the frame it
// took effect in, so InputReplayer can feed the same events to the same frames.
class InputRecorder final : public engine::EngineSystem {
public:
    InputRecorder() = default;
    ~InputRecorder() override;

    // False with `error` set when the file cannot be written.
    bool Open(const std::filesystem::path& path, const InputRecording& header, std::string& error);
    // The session is over: the end line, with the runs it reported.
    void Finish(int runs);

    const char* SystemName() const override { return "input-recorder"; }
    void EndFrame() override;

private:
    InputRecordingWriter writer_;
    bool frameTimes_ = false;  // the session runs at the machine's pace: every frame's time is kept
    std::array<int, 2> screen_{};  // the screen size last written (the header's window at first)
    std::vector<engine::Input::RawEvent> frame_;
    int lastFrame_ = 0;
    bool finished_ = false;
};

// Feeds a recording's events back, each in the frame it was recorded in, and asks the engine to
// quit after the recording's last frame.
class InputReplayer final : public engine::EngineSystem {
public:
    explicit InputReplayer(InputRecording recording) : recording_(std::move(recording)) {}

    const char* SystemName() const override { return "input-replayer"; }
    // Before the event system's input step, so the events apply in this very frame.
    void Input() override;
    void EndFrame() override;

    const InputRecording& recording() const { return recording_; }
    // The time of frame `frame` (the next one to run) as it was recorded.
    float FrameTime(int frame) const;
    bool finished() const { return finished_; }

private:
    InputRecording recording_;
    size_t next_ = 0;
    bool finished_ = false;
};

}  // namespace rookmarch::bot
