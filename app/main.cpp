// Rookmarch: the executable. The session reads the command line, picks the backends and runs the
// frames; this loop only paces them: a loop of its own on the desktop, the page's animation
// frames in the browser.

#include "app/Session.h"

#ifdef __EMSCRIPTEN__
#include "engine/core/PageEvents.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

namespace {

// One animation frame of the page; the page hears of the first and of the session's end.
void BrowserFrame(void* arg) {
    static long long frames = 0;
    auto* session = static_cast<rookmarch::app::Session*>(arg);
    if (session->Step()) {
        if (++frames == 1) engine::PostPageEvent("first-frame");
        return;
    }
    const int code = session->Finish();
    emscripten_cancel_main_loop();
    delete session;
    std::fflush(stdout);
    std::fflush(stderr);
    engine::PostPageEvent("exit", std::to_string(code));
}

}  // namespace

int main(int argc, char** argv) {
    // The page's frames come after main() has returned, so the session lives on the heap.
    auto* session = new rookmarch::app::Session;
    if (auto code = session->Start(argc, argv)) {
        delete session;
        engine::PostPageEvent("exit", std::to_string(*code));
        return *code;
    }
    // A fixed frame time waits for no display, as on the desktop: frames follow each other as fast
    // as they run. Otherwise the browser's animation frames pace the game.
    const bool fixedClock = session->options().fixedDt > 0;
    emscripten_set_main_loop_arg(BrowserFrame, session, 0, 0);
    if (fixedClock) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    return 0;
}

#else

int main(int argc, char** argv) {
    rookmarch::app::Session session;
    if (auto code = session.Start(argc, argv)) return *code;
    while (session.Step()) session.WaitForNextFrame();
    return session.Finish();
}

#endif
