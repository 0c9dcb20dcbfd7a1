/*
 * Holds one unowned pointer to the installed screens, null until SetCurrent sets it.
 */
#include "game/gameplay/IRunScreens.h"

namespace rookmarch::managers {

namespace {
IRunScreens* g_screens = nullptr;
}

IRunScreens* IRunScreens::Current() { return g_screens; }
void IRunScreens::SetCurrent(IRunScreens* screens) { g_screens = screens; }

}  // namespace rookmarch::managers
