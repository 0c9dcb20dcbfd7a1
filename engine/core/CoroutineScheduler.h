#pragma once

#include "engine/core/Coroutine.h"

#include <vector>

namespace engine {

class Behaviour;

// Runs every live routine once per frame, in the order they were started.
class CoroutineScheduler {
public:
    ~CoroutineScheduler();

    int Start(Behaviour* owner, Coroutine routine);
    void Stop(int id);
    void StopAll(const Behaviour* owner);
    void Tick();     // after Update
    void Clear();
    int Count() const;

private:
    struct Entry {
        Coroutine::Handle handle;
        Behaviour* owner;
        int id;
        bool dead;
    };
    // Resumes one entry; false when the routine has finished or failed.
    bool Resume(Entry& e);

    std::vector<Entry> entries_;
    int nextId_ = 1;
    int running_ = 0;  // id of the routine being resumed, if any
    bool anyDead_ = false;
};

}  // namespace engine
