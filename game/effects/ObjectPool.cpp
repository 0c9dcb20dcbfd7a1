#include "game/effects/ObjectPool.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <unordered_map>

namespace {

using Entry = engine::Ref<engine::Object>;

// First in, first out over a ring that only grows when full: a deque taking from the front and
// adding at the back gets and frees a block every few dozen turns, so a pool cycling sounds in a
// battle allocated for good.
class Queue {
public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

    void push_back(Entry e) {
        if (count_ == slots_.size()) Grow();
        slots_[(head_ + count_) % slots_.size()] = std::move(e);
        ++count_;
    }

    Entry pop_front() {
        Entry e = std::move(slots_[head_]);
        slots_[head_] = Entry();
        head_ = (head_ + 1) % slots_.size();
        --count_;
        return e;
    }

private:
    void Grow() {
        std::vector<Entry> grown(std::max<std::size_t>(8, 2 * slots_.size()));
        for (std::size_t i = 0; i < count_; ++i) grown[i] = std::move(slots_[(head_ + i) % slots_.size()]);
        slots_ = std::move(grown);
        head_ = 0;
    }

    std::vector<Entry> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

// Made on first use and kept for the whole process, across scene loads.
std::unordered_map<std::type_index, Queue>& PoolingMap() {
    static std::unordered_map<std::type_index, Queue> map;
    return map;
}

// The transparent std::less<> lets find take a string_view directly, so looking up a known key
// builds no std::string.
std::map<std::string, std::vector<Entry>, std::less<>>& PoolingMapStr() {
    static std::map<std::string, std::vector<Entry>, std::less<>> map;
    return map;
}

}  // namespace

void ObjectPool::Set(std::type_index key, engine::Object* value) {
    PoolingMap()[key].push_back(Entry(value));
}

void ObjectPool::Set(std::string_view keyStr, engine::Object* value) {
    auto& map = PoolingMapStr();
    auto it = map.find(keyStr);
    if (it == map.end()) it = map.emplace(std::string(keyStr), std::vector<Entry>{}).first;
    it->second.push_back(Entry(value));
}

engine::Object* ObjectPool::TakeOldest(std::type_index key) {
    auto& map = PoolingMap();
    auto it = map.find(key);
    if (it == map.end()) return nullptr;
    Queue& queue = it->second;
    while (!queue.empty()) {
        if (engine::Object* o = queue.pop_front().Get()) return o;
    }
    return nullptr;
}

engine::Object* ObjectPool::TakeNewest(std::string_view key) {
    auto& map = PoolingMapStr();
    auto it = map.find(key);
    if (it == map.end()) return nullptr;
    std::vector<Entry>& stack = it->second;
    while (!stack.empty()) {
        engine::Object* o = stack.back().Get();
        stack.pop_back();
        if (o) return o;
    }
    return nullptr;
}

int ObjectPool::Count(std::type_index key) {
    auto& map = PoolingMap();
    auto it = map.find(key);
    return it == map.end() ? 0 : static_cast<int>(it->second.size());
}

int ObjectPool::Count(std::string_view keyStr) {
    auto& map = PoolingMapStr();
    auto it = map.find(keyStr);
    return it == map.end() ? 0 : static_cast<int>(it->second.size());
}

void ObjectPool::Clear() {
    PoolingMap().clear();
    PoolingMapStr().clear();
}
