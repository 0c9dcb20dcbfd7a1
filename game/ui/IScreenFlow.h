#pragma once

namespace rookmarch::ui {

// What the main menu asks of the scene's screen manager (UIManager): open the settings popup and
// end the upgrade tutorial. The screen manager installs itself with SetCurrent when it wakes and
// clears it (SetCurrent(nullptr)) before it goes.
class IScreenFlow {
public:
    virtual ~IScreenFlow() = default;
    virtual void OpenSetting() = 0;
    virtual void OffTut() = 0;

    static IScreenFlow* Current();
    static void SetCurrent(IScreenFlow* flow);
};

}  // namespace rookmarch::ui
