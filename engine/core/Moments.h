#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Named moments the game marks as a player would see them ("menu": the main menu has faded in),
// for tools that act at them: a screenshot taken at a moment, a scripted input that waits for one.
// Marking costs a lookup of the listeners and nothing else; main thread only.
class Moments {
public:
    using Listener = std::function<void(std::string_view name)>;

    static void Mark(std::string_view name);
    // How often a moment was marked since the last Reset.
    static int Count(std::string_view name);

    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    // Forgets the counts and the listeners (tests, shutdown).
    static void Reset();
};

}  // namespace engine
