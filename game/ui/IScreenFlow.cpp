/*
 * Keeps the current screen flow in one plain pointer, which is null until set and owns nothing.
 */
#include "game/ui/IScreenFlow.h"

namespace rookmarch::ui {

namespace {
IScreenFlow* g_flow = nullptr;
}

IScreenFlow* IScreenFlow::Current() { return g_flow; }
void IScreenFlow::SetCurrent(IScreenFlow* flow) { g_flow = flow; }

}  // namespace rookmarch::ui
