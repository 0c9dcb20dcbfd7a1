#pragma once

namespace rookmarch::managers {

// What the run tells the screens: the end of the run with its reward, the progress bar and the
// key display. The screen manager implements it and installs itself with SetCurrent when it wakes;
// with none installed (tools, tests without screens) the run simply shows nothing.
class IRunScreens {
public:
    virtual ~IRunScreens() = default;
    // UIManager.OnEndgame: the run is over; the end-of-run screen pays `reward`.
    virtual void OnEndgame(bool isWin, int reward) = 0;
    // TopbarIngame.UpdateProcess: the progress bar's fill, 0..1.
    virtual void UpdateProcess(float process) = 0;
    // TopbarIngame.UpdateKeys: the key display shows UserData.CurrentKeys.
    virtual void UpdateKeys() = 0;

    static IRunScreens* Current();
    // The installer must clear it (SetCurrent(nullptr)) before it goes away.
    static void SetCurrent(IRunScreens* screens);
};

}  // namespace rookmarch::managers
