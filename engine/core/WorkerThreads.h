#pragma once

namespace engine {

// Whether this build may start worker threads. The web build has none: threads in a page need
// shared memory, which a browser grants only under special headers, and the game should run from
// any static host. Work the desktop gives a thread (the background scene parse, the analytics
// check, the local ad network) runs on the main loop between frames there instead.
#ifdef __EMSCRIPTEN__
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

}  // namespace engine
