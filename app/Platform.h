#pragma once

#include "app/CommandLine.h"

#include <memory>
#include <string>

namespace rookmarch::app {

// Chooses and owns the backends: renderer, audio, physics, animation and input.
class Platform {
public:
    Platform();
    ~Platform();
    // Non-zero: the platform could not start (message already printed).
    int Start(const Options& options, const std::string& assets);
    // Called after every frame; non-zero ends the loop (negative: success).
    int AfterFrame();
    bool PacedByDisplay() const;
    // When the loop has ended: non-zero (message printed) when the run did not do what the command
    // line asked (a --screenshot-on moment that never came).
    int AtExit();
    void Stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace rookmarch::app
