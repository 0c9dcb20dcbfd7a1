#pragma once

namespace Stridewell {

class PlayerInput;

// What the motor and the track zones read from the run in progress: the boost flag and the scene's
// touch input. The gameplay manager implements it and installs itself when it wakes; with none
// installed there is no touch input and no boost.
class IRunContext {
public:
    virtual ~IRunContext() = default;
    // GameplayManager.isBoosting
    virtual bool IsBoostingRun() const = 0;
    // GameplayManager._playerInput, or null
    virtual PlayerInput* RunPlayerInput() const = 0;

    static IRunContext* Current();
    // The installer must clear it (SetCurrent(nullptr)) before it goes away.
    static void SetCurrent(IRunContext* context);
};

}  // namespace Stridewell
