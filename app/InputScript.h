#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace rookmarch::app {

// --input-script FILE: fingers fed to the game from a text file, one step a line, so a picture of
// a screen behind a button (the settings popup) or a short play-through can be made by the real
// executable. Steps run in order; each waits for the one before it.
//
//   # a comment
//   wait menu                 until the game marks the moment "menu" (once more than before)
//   wait @Canvas/Menu/Play    until that object exists and is shown
//   frames 30                 let 30 frames pass
//   tap @Canvas/Menu/Play     finger down on the centre of that UI element, up one frame later
//   tap 0.5 0.25              the same at a point: fractions of the screen from its bottom-left corner
//   hold 0.5 0.5 120          finger down there for 120 frames
//   quit                      end the program (exit status 0)
//
// Object paths start at a root object of the active scene or of the long-lived objects.
class InputScript final : public engine::EngineSystem {
public:
    // Reads the file. False with a message naming the file and the line on a bad step.
    bool Load(const std::string& file, std::string& error);

    const char* SystemName() const override { return "input-script"; }
    void Input() override;

    // Set when a step could not run (an object path that names nothing); the program stops.
    const std::string& failure() const { return failure_; }
    bool finished() const { return next_ >= steps_.size() && !fingerDown_; }

private:
    enum class Kind { WaitMoment, WaitObject, Frames, Tap, Hold, Quit };
    struct Step {
        Kind kind = Kind::Frames;
        std::string name;               // moment or object path
        engine::Vec2 point{0.0f};       // fractions of the screen when name is empty
        int frames = 0;
        int line = 0;
        int momentTarget = 0;           // WaitMoment: the count to reach
    };

    // Where a step's finger goes, in screen pixels; false when its object is missing.
    bool Where(const Step& step, engine::Vec2& out) const;

    std::string file_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    int waitFrames_ = 0;
    bool fingerDown_ = false;
    int releaseIn_ = 0;
    engine::Vec2 fingerAt_{0.0f};
    std::string failure_;
};

}  // namespace rookmarch::app
