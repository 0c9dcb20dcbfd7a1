#include "game/bot/BotFinger.h"

#include "engine/ui/Input.h"

namespace rookmarch::bot {

namespace {
// A tap holds the finger down for this many frames, as a quick real tap does.
constexpr int kTapFrames = 3;
}  // namespace

void BotFinger::Down(engine::Vec2 at) {
    if (down_) Up();
    down_ = true;
    position_ = at;
    engine::Input::FeedTouchDown(kFingerId, at);
}

void BotFinger::MoveTo(engine::Vec2 at) {
    if (!down_ || at == position_) return;
    position_ = at;
    engine::Input::FeedTouchMove(kFingerId, at);
}

void BotFinger::Up() {
    if (!down_) return;
    down_ = false;
    tapFrames_ = 0;
    engine::Input::FeedTouchUp(kFingerId, position_);
}

void BotFinger::Tap(engine::Vec2 at) {
    Down(at);
    tapFrames_ = kTapFrames;
}

void BotFinger::Update() {
    if (tapFrames_ > 0 && --tapFrames_ == 0) Up();
}

}  // namespace rookmarch::bot
