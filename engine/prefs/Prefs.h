#pragma once

#include "engine/prefs/PrefsStore.h"

#include <filesystem>

namespace engine {

// The process-wide prefs store the game reads and writes. app/main opens it on the data directory
// at start-up; until then (and in tests that never open one) it is a memory-only store.
class Prefs {
public:
    static PrefsStore& Instance();
    // Replaces the process-wide store with one on `directory`/prefs.json.
    static PrefsStore& Open(const std::filesystem::path& directory);
    // Back to a fresh memory-only store (tests).
    static void Reset();
};

}  // namespace engine
