#include "engine/core/Moments.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {
// A handful of names, each marked a few times a run: a short list beats a tree, and with room
// kept for them a mark in the middle of play allocates nothing (the names fit in a string's own
// buffer).
constexpr size_t kExpectedNames = 32;

struct State {
    State() {
        counts.reserve(kExpectedNames);
        calling.reserve(8);
    }
    std::vector<std::pair<std::string, int>> counts;
    std::vector<std::pair<int, std::shared_ptr<const Moments::Listener>>> listeners;
    std::vector<int> calling;  // ids of the listeners a mark is calling; keeps its capacity
    int nextId = 1;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Moments::Mark(std::string_view name) {
    State& s = S();
    auto it = s.counts.begin();
    while (it != s.counts.end() && it->first != name) ++it;
    if (it == s.counts.end()) {
        s.counts.emplace_back(std::string(name), 0);
        it = s.counts.end() - 1;
    }
    ++it->second;
    // The listeners of the moment it was marked, each called while it is still listening: a
    // listener may remove itself or another, or add one (heard from the next mark on). A mark
    // from inside a listener has its own list.
    const size_t base = s.calling.size();
    for (const auto& [id, fn] : s.listeners) s.calling.push_back(id);
    const size_t end = s.calling.size();
    for (size_t i = base; i < end; ++i) {
        const int id = s.calling[i];
        for (const auto& [lid, fn] : s.listeners)
            if (lid == id) {
                const std::shared_ptr<const Listener> call = fn;  // it may remove itself while it runs
                (*call)(name);
                break;
            }
    }
    s.calling.resize(base);
}

int Moments::Count(std::string_view name) {
    for (const auto& [n, count] : S().counts)
        if (n == name) return count;
    return 0;
}

int Moments::AddListener(Listener listener) {
    State& s = S();
    s.listeners.emplace_back(s.nextId, std::make_shared<const Listener>(std::move(listener)));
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
