/*
 * Hands an event's kind and detail to the page's hook, if it has one, in a web build.
 */
#include "engine/core/PageEvents.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>
#endif

namespace engine {

void PostPageEvent(std::string_view kind, std::string_view detail) {
#ifdef __EMSCRIPTEN__
    // UTF8ToString reads up to a terminating null, which a string_view need not have.
    const std::string k(kind), d(detail);
    EM_ASM({ if (Module.rookmarchEvent) Module.rookmarchEvent(UTF8ToString($0), UTF8ToString($1)); }, k.c_str(), d.c_str());
#else
    (void)kind;
    (void)detail;
#endif
}

}  // namespace engine
