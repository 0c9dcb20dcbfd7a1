/*
 * Calls the page's flush hook, if one is defined, under Emscripten; other builds do nothing.
 */
#include "engine/prefs/PersistentStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

void FlushPersistentStorage() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.rookmarchFlushStorage) Module.rookmarchFlushStorage();
    });
#endif
}

}  // namespace engine
