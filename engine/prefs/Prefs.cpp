/*
 * Keeps one function-local static store, built on first use; opening or resetting assigns into it,
 * so earlier references stay valid.
 */
#include "engine/prefs/Prefs.h"

namespace engine {
namespace {
PrefsStore& Global() {
    static PrefsStore store;
    return store;
}
}  // namespace

PrefsStore& Prefs::Instance() { return Global(); }

PrefsStore& Prefs::Open(const std::filesystem::path& directory) {
    Global() = PrefsStore(directory);
    return Global();
}

void Prefs::Reset() { Global() = PrefsStore(); }

}  // namespace engine
