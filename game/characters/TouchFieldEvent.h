#pragma once

#include <functional>
#include <vector>

// A parameterless event with removable listeners. Listeners added while it is raised wait for the
// next raise; listeners removed while it is raised are skipped at once. Raising allocates nothing.
class TouchFieldEvent {
public:
    using Handle = int;

    Handle AddListener(std::function<void()> fn) {
        listeners_.push_back({++lastHandle_, std::move(fn)});
        return lastHandle_;
    }
    void RemoveListener(Handle handle) {
        for (Listener& l : listeners_)
            if (l.handle == handle) l.handle = 0;
        if (raising_ == 0) Compact();
    }
    void RemoveAllListeners() {
        for (Listener& l : listeners_) l.handle = 0;
        if (raising_ == 0) listeners_.clear();
    }
    int ListenerCount() const {
        int n = 0;
        for (const Listener& l : listeners_)
            if (l.handle != 0) ++n;
        return n;
    }

    void Invoke() {
        ++raising_;
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i)
            if (listeners_[i].handle != 0) {
                // A copy: the listener may add listeners, which can move the vector under it.
                // Small captures (a this pointer) stay inside the function object, so no allocation.
                std::function<void()> fn = listeners_[i].fn;
                fn();
            }
        if (--raising_ == 0) Compact();
    }

private:
    struct Listener {
        Handle handle;
        std::function<void()> fn;
    };
    void Compact() {
        std::erase_if(listeners_, [](const Listener& l) { return l.handle == 0; });
    }

    std::vector<Listener> listeners_;
    Handle lastHandle_ = 0;
    int raising_ = 0;
};
