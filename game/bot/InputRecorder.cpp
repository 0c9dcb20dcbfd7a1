#include "game/bot/InputRecorder.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Screen.h"

#include <algorithm>

namespace rookmarch::bot {

// The observer captures this, so it must be gone before the recorder is.
InputRecorder::~InputRecorder() { engine::Input::SetObserver({}); }

bool InputRecorder::Open(const std::filesystem::path& path, const InputRecording& header, std::string& error) {
    if (!writer_.Open(path, header, error)) return false;
    frameTimes_ = header.fixedDt <= 0;
    // A replay starts on the window size of the header; any other size the frames ran at is written.
    screen_ = {header.windowWidth, header.windowHeight};
    engine::Input::SetObserver([this](const engine::Input::RawEvent& e) { frame_.push_back(e); });
    return true;
}

void InputRecorder::EndFrame() {
    lastFrame_ = engine::Time::frameCount();
    InputRecording::Frame f;
    f.frame = lastFrame_;
    // The frame's own time, as the engine ran it (the first frame's 0 too): the replay runs on it.
    if (frameTimes_) f.dt = engine::Time::unscaledDeltaTime();
    const std::array<int, 2> screen = {engine::Screen::width(), engine::Screen::height()};
    if (screen != screen_) f.screen = screen_ = screen;
    f.events.swap(frame_);
    writer_.WriteFrame(f);
    frame_.swap(f.events);
    frame_.clear();
}

void InputRecorder::Finish(int runs) {
    if (finished_) return;
    finished_ = true;
    engine::Input::SetObserver({});
    writer_.Finish(lastFrame_, runs);
}

float InputReplayer::FrameTime(int frame) const {
    if (recording_.fixedDt > 0) return recording_.fixedDt;
    const auto& frames = recording_.frames;
    for (size_t i = next_; i < frames.size(); ++i) {
        if (frames[i].frame == frame) return frames[i].dt.value_or(1.0f / 60.0f);
        if (frames[i].frame > frame) break;
    }
    return 1.0f / 60.0f;
}

void InputReplayer::Input() {
    const int frame = engine::Time::frameCount();
    const auto& frames = recording_.frames;
    while (next_ < frames.size() && frames[next_].frame < frame) ++next_;  // (never: frames only grow)
    if (next_ < frames.size() && frames[next_].frame == frame) {
        // The size the recorded frame ran at, before its events (they are in its pixels) apply.
        if (const auto& size = frames[next_].screen) engine::Screen::Set((*size)[0], (*size)[1], engine::Screen::dpi());
        for (const auto& e : frames[next_].events) engine::Input::Feed(e);
        ++next_;
    }
}

void InputReplayer::EndFrame() {
    // A recording cut short (its session died) ends with its last frame of input.
    const int end = recording_.endFrame > 0 ? recording_.endFrame
                                            : (recording_.frames.empty() ? 1 : recording_.frames.back().frame);
    if (engine::Time::frameCount() >= end) {
        finished_ = true;
        engine::Engine::Get().Quit();
    }
}

}  // namespace rookmarch::bot
