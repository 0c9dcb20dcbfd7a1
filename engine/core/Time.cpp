/*
 * Holds the shared timing state; real time counts from the first real-clock reading, unless the
 * fixed clock is on.
 */
#include "engine/core/Time.h"

#include <chrono>

namespace engine {

Time::State Time::s_;

float Time::realtimeSinceStartup() {
    if (s_.fixedClock) return static_cast<float>(s_.realTime);
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace engine
