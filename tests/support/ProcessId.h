#pragma once

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace support {

// This test process's id, for scratch folders that tests running side by side must not share.
// Under node (the web build's tests) getpid() answers the same number in every process, so the
// host's process id is asked instead.
inline int ProcessId() {
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({ return (typeof process !== 'undefined' && process.pid) ? process.pid : 42; });
#else
    return static_cast<int>(::getpid());
#endif
}

}  // namespace support
