#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Takes actions from any thread and runs each once on the main thread, at the start of a later frame.
class MainThreadDispatcher {
public:
    static MainThreadDispatcher& Get();

    void Post(std::function<void()> action);  // thread-safe
    // Main thread: runs what was posted before this call. Actions posted while running wait a frame.
    void Drain();
    size_t Pending() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> running_;
};

}  // namespace engine
