#pragma once

// Marks for tests of what the web build (wasm under node) cannot give them. Each mark is the
// first line of such a test: the test skips there, with the reason in the output, and runs as
// before on the desktop. A new test of a thread, a file-system refusal or a window carries one,
// so the web run never needs a list of names.

#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#define ROOKMARCH_SKIP_ON_WEB_(reason) GTEST_SKIP() << "web build: " reason
#else
#define ROOKMARCH_SKIP_ON_WEB_(reason) static_cast<void>(0)
#endif

// The web build has no threads: the thread a test starts, or stalls, would be the game's own.
#define ROOKMARCH_SKIP_WITHOUT_THREADS() ROOKMARCH_SKIP_ON_WEB_("no threads")

// Permissions, a full disk, a file size limit: node's host file system, as root, grants everything.
#define ROOKMARCH_SKIP_WITHOUT_FS_REFUSALS() \
    ROOKMARCH_SKIP_ON_WEB_("node's file system refuses nothing (no permissions, no size limit)")

// No SDL window on the web: the engine draws on the page's canvas instead.
#define ROOKMARCH_SKIP_WITHOUT_WINDOW() ROOKMARCH_SKIP_ON_WEB_("no SDL window")
