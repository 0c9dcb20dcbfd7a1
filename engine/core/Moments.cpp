/*
 * Counts named moments and tells the listeners about each one, in the order they were added. All
 * state sits in one function-local static, created on first use.
 */
#include "engine/core/Moments.h"

#include <map>
#include <utility>
#include <vector>

namespace engine {

namespace {
struct State {
    std::map<std::string, int, std::less<>> counts;
    std::vector<std::pair<int, Moments::Listener>> listeners;
    int nextId = 1;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Moments::Mark(std::string_view name) {
    State& s = S();
    // The transparent comparator finds a string_view without building a string; one is made only
    // for a new name.
    auto it = s.counts.find(name);
    if (it == s.counts.end()) it = s.counts.emplace(std::string(name), 0).first;
    // Raised before the listeners run, so one that asks for the count sees this mark included.
    ++it->second;
    // A copy: a listener may remove itself.
    const auto listeners = s.listeners;
    for (const auto& [id, fn] : listeners) fn(name);
}

int Moments::Count(std::string_view name) {
    const auto it = S().counts.find(name);
    return it == S().counts.end() ? 0 : it->second;
}

int Moments::AddListener(Listener listener) {
    State& s = S();
    s.listeners.emplace_back(s.nextId, std::move(listener));
    return s.nextId++;
}

void Moments::RemoveListener(int id) {
    auto& l = S().listeners;
    for (auto it = l.begin(); it != l.end(); ++it)
        if (it->first == id) {
            l.erase(it);
            return;
        }
}

// nextId keeps running, so an id from before the reset cannot remove a later listener.
void Moments::Reset() {
    S().counts.clear();
    S().listeners.clear();
}

}  // namespace engine
