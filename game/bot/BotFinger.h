#pragma once

#include "engine/core/Math.h"

namespace rookmarch::bot {

// The bot's one finger, fed to the engine's input like a touch screen's: down, moves, up. Every
// call takes effect at the next frame's input step, as a real finger's would.
class BotFinger {
public:
    static constexpr int kFingerId = 0;

    void Down(engine::Vec2 at);
    void MoveTo(engine::Vec2 at);
    void Up();
    // Down now and up a few frames later (see Update), over the same point.
    void Tap(engine::Vec2 at);

    // Once a frame, before the input step: finishes a tap.
    void Update();

    bool IsDown() const { return down_; }
    bool IsTapping() const { return tapFrames_ > 0; }
    engine::Vec2 position() const { return position_; }

private:
    bool down_ = false;
    int tapFrames_ = 0;
    engine::Vec2 position_{0.0f};
};

}  // namespace rookmarch::bot
