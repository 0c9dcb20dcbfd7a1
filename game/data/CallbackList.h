#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace rookmarch::util {

// Subscribers called in the order they subscribed. Add hands back a handle for Remove, so a
// screen or a crowd member can unsubscribe when it is hidden or deactivated. A subscriber may
// add or remove subscribers from inside its call: the call goes to the list as it was.
template <typename... Args>
class CallbackList {
public:
    using Handle = int;
    using Callback = std::function<void(Args...)>;

    Handle Add(Callback callback) {
        const Handle h = ++lastHandle_;
        entries_.push_back({h, std::move(callback)});
        return h;
    }
    void Remove(Handle handle) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->handle == handle) { entries_.erase(it); return; }
    }
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        const std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot) e.callback(args...);
    }

private:
    struct Entry {
        Handle handle;
        Callback callback;
    };
    std::vector<Entry> entries_;
    Handle lastHandle_ = 0;
};

}  // namespace rookmarch::util
