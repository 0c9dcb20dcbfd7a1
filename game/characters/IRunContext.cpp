/*
 * Keeps the one process-wide pointer to the run in progress, null until installed.
 */
#include "game/characters/IRunContext.h"

namespace Stridewell {

namespace {
IRunContext* g_run = nullptr;
}

IRunContext* IRunContext::Current() { return g_run; }
void IRunContext::SetCurrent(IRunContext* context) { g_run = context; }

}  // namespace Stridewell
