/*
 * Keeps two process-wide tables of weak references, one by type and one by string, and hands
 * stored objects back out. Set appends to a key's container, and the Take functions pop from one
 * end until a live object turns up or nothing is left. The typed Get templates in the header cast
 * the result. Nothing here locks the tables, so calls must not overlap between threads.
 */
#include "game/effects/ObjectPool.h"

#include <map>
#include <unordered_map>

namespace {

using Entry = engine::Ref<engine::Object>;

// Made on first use and kept for the whole process, across scene loads.
std::unordered_map<std::type_index, std::deque<Entry>>& PoolingMap() {
    static std::unordered_map<std::type_index, std::deque<Entry>> map;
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
    std::deque<Entry>& queue = it->second;
    // Dead entries are dropped for good on the way: a queue of dead, A, B returns A and keeps B.
    while (!queue.empty()) {
        engine::Object* o = queue.front().Get();
        queue.pop_front();
        if (o) return o;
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
