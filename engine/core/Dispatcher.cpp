/*
 * Collects actions in one list under a lock and runs them from another, so posting threads do not
 * wait while actions run.
 */
#include "engine/core/Dispatcher.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace engine {

MainThreadDispatcher& MainThreadDispatcher::Get() {
    static MainThreadDispatcher instance;
    return instance;
}

void MainThreadDispatcher::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(action));
}

void MainThreadDispatcher::Drain() {
    // A nested call would swap the list that the loop below is walking.
    ROOKMARCH_ASSERT(running_.empty(), "Drain called from inside a dispatched action");
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        // The actions run outside the lock because they may call Post, which takes the same
        // non-recursive mutex.
        running_.swap(queue_);
    }
    for (auto& a : running_) {
        try {
            a();
        } catch (const std::exception& e) {
            Log::Error("main-thread action failed: {}", e.what());
        }
    }
    running_.clear();
}

size_t MainThreadDispatcher::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void MainThreadDispatcher::Clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

}  // namespace engine
