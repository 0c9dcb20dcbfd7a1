#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace engine {

// The listeners of one event, called in the order they were added. Every event with callbacks
// (a button's click, the touch field's pointer events, the data manager's gold and stat changes)
// uses this one type, so the rules below hold everywhere. While the event is being raised, a
// listener may add or remove listeners, raise the event again or destroy the list's owner:
//   - a listener added during a raise is first called by the next raise;
//   - a listener removed during a raise is never called again, not even later in the same raise;
//   - a listener that destroys the list ends the raise: Invoke returns false and touches nothing.
// Handles are never reused, so removing with a stale handle (or 0) removes nothing.
// Raising allocates nothing: listeners are called in place, removed ones are dropped afterwards.
template <typename... Args>
class ListenerList {
public:
    using Handle = int;  // 0 names no listener
    using Listener = std::function<void(Args...)>;

    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;
    ~ListenerList() {
        for (Raise* r = raising_; r; r = r->outer) r->listDestroyed = true;
    }

    // An empty function adds nothing and gives 0.
    Handle AddListener(Listener fn) {
        if (!fn) return 0;
        entries_.push_back({++lastHandle_, std::move(fn)});
        return lastHandle_;
    }
    void RemoveListener(Handle handle) {
        if (handle == 0) return;
        for (Entry& e : entries_)
            if (e.handle == handle) e.handle = 0;
        if (!raising_) Compact();
    }
    void RemoveAllListeners() {
        for (Entry& e : entries_) e.handle = 0;
        if (!raising_) entries_.clear();
    }
    int ListenerCount() const {
        int n = 0;
        for (const Entry& e : entries_)
            if (e.handle != 0) ++n;
        return n;
    }
    bool empty() const { return ListenerCount() == 0; }

    // Calls every listener with `args`. False when a listener destroyed the list.
    bool Invoke(Args... args) {
        return InvokeWith([&](const Listener& fn) { fn(args...); });
    }

    // Calls `call(listener)` for every listener, for owners that wrap each call (a button reports
    // a throwing listener and goes on with the next). False when a listener destroyed the list.
    template <typename Call>
    bool InvokeWith(Call&& call) {
        Raise raise(*this);
        // Listeners added from here on sit past `count`; a deque keeps the ones before in place.
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            const Entry& e = entries_[i];
            if (e.handle == 0) continue;
            call(e.fn);
            if (raise.listDestroyed) return false;
        }
        return true;
    }

private:
    struct Entry {
        Handle handle;  // 0 once removed
        Listener fn;
    };
    // One per raise in progress, innermost first; the list marks them all when it is destroyed.
    struct Raise {
        explicit Raise(ListenerList& l) : list(l), outer(l.raising_) { l.raising_ = this; }
        ~Raise() {
            if (listDestroyed) return;
            list.raising_ = outer;
            if (!outer) list.Compact();
        }
        Raise(const Raise&) = delete;
        Raise& operator=(const Raise&) = delete;
        ListenerList& list;
        Raise* outer;
        bool listDestroyed = false;
    };

    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.handle == 0; });
    }

    std::deque<Entry> entries_;
    Raise* raising_ = nullptr;
    Handle lastHandle_ = 0;
};

}  // namespace engine
