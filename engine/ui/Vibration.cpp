/*
 * Throttles requests for a buzz through one process-wide state, which Pulse() tests and updates,
 * pulsesSent() reads and Reset() replaces.
 */
#include "engine/ui/Vibration.h"

#include "engine/core/Time.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {
struct State {
    // Without this flag `last` would count as a real pulse at 0, and a first pulse at 0.1 s would
    // be dropped.
    bool any = false;
    float last = 0.0f;
    int sent = 0;
};
State& Global() {
    static State s;
    return s;
}
}  // namespace

bool Vibration::Pulse() {
    State& s = Global();
    const float now = Time::unscaledTime();
    // A clock that went back (a new engine) starts the interval afresh.
    if (s.any && now >= s.last && now - s.last < kMinIntervalSeconds) return false;
    s.any = true;
    s.last = now;
    ++s.sent;
#ifdef __EMSCRIPTEN__
    EM_ASM({ if (typeof navigator !== "undefined" && navigator.vibrate) navigator.vibrate($0); }, kPulseMilliseconds);
#endif
    return true;
}

int Vibration::pulsesSent() { return Global().sent; }

void Vibration::Reset() { Global() = State{}; }

}  // namespace engine
