/*
 * Runs routines by polling: each wait's await_suspend writes its condition into the routine's
 * promise, and Tick tests that condition every frame and resumes the routines that are due. Start
 * takes over the coroutine handle and runs the body to its first wait. Stopped or finished entries
 * are only marked dead; Tick frees them at its end, so indices into entries_ stay valid while
 * routines start or stop others.
 */
#include "engine/core/CoroutineScheduler.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

void WaitForSeconds::await_suspend(Coroutine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Coroutine::Wait::Seconds;
    p.wakeTime = static_cast<double>(Time::time()) + seconds;
    // Tick wants a later frame as well as the time: WaitForSeconds(0) suspended in frame 10
    // resumes in frame 11, not in 10.
    p.suspendFrame = Time::frameCount();
}

void WaitForSecondsRealtime::await_suspend(Coroutine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Coroutine::Wait::SecondsRealtime;
    p.wakeTime = static_cast<double>(Time::unscaledTime()) + seconds;
    p.suspendFrame = Time::frameCount();
}

void NextFrame::await_suspend(Coroutine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Coroutine::Wait::NextFrame;
    p.suspendFrame = Time::frameCount();
}

void WaitUntil::await_suspend(Coroutine::Handle h) const {
    auto& p = h.promise();
    p.wait = Coroutine::Wait::Until;
    p.until = predicate;
    p.suspendFrame = Time::frameCount();
}

CoroutineScheduler::~CoroutineScheduler() { Clear(); }

bool CoroutineScheduler::Resume(Entry& e) {
    // The routine may start others and grow the list, so nothing of `e` is read after resuming.
    Coroutine::Handle h = e.handle;
    Behaviour* owner = e.owner;
    // Resumes nest when a routine starts another, so the outer id is put back afterwards; zero
    // means that no routine is on the stack.
    const int saved = running_;
    running_ = e.id;
    // A suspension that sets no wait of its own leaves None, which the next Tick treats as ready.
    h.promise().wait = Coroutine::Wait::None;
    h.resume();
    running_ = saved;
    // The promise is still there after the body ends, because final_suspend always suspends.
    auto& p = h.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& ex) {
            Engine::Get().ReportException(owner, "coroutine", ex);
        } catch (...) {
            Engine::Get().ReportException(owner, "coroutine", std::runtime_error("unknown exception"));
        }
        return false;
    }
    return !h.done();
}

int CoroutineScheduler::Start(Behaviour* owner, Coroutine routine) {
    Coroutine::Handle h = routine.Release();
    if (!h) return 0;
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        // Like mobile engines: a routine cannot start on an inactive object.
        Log::Warn("coroutine not started: '{}' is inactive", owner && owner->gameObject() ? owner->name() : "?");
        h.destroy();
        return 0;
    }
    const int id = nextId_++;
    // Listed before its first run, so a routine that deactivates its own owner is found by StopAll
    // and Start returns 0.
    entries_.push_back({h, owner, id, false});
    // Resume through the index: the routine may start others and grow the list.
    const size_t index = entries_.size() - 1;
    const bool alive = Resume(entries_[index]);
    Entry& e = entries_[index];
    if (!alive && !e.dead) {
        e.dead = true;
        anyDead_ = true;
        return 0;
    }
    return e.dead ? 0 : id;
}

void CoroutineScheduler::Stop(int id) {
    // Only marked, since a routine may stop itself and its frame cannot be destroyed while it
    // runs.
    for (auto& e : entries_)
        if (e.id == id && !e.dead) { e.dead = true; anyDead_ = true; }
}

void CoroutineScheduler::StopAll(const Behaviour* owner) {
    for (auto& e : entries_)
        if (e.owner == owner && !e.dead) { e.dead = true; anyDead_ = true; }
}

void CoroutineScheduler::Tick() {
    const int frame = Time::frameCount();
    const double now = Time::time();
    const double unscaledNow = Time::unscaledTime();
    // Routines started during this pass have already run to their first wait, so they are left for
    // the next Tick.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead) continue;
        auto& p = entries_[i].handle.promise();
        bool ready = false;
        switch (p.wait) {
            case Coroutine::Wait::NextFrame: ready = frame > p.suspendFrame; break;
            case Coroutine::Wait::Seconds: ready = frame > p.suspendFrame && now >= p.wakeTime - 1e-6; break;
            case Coroutine::Wait::SecondsRealtime: ready = frame > p.suspendFrame && unscaledNow >= p.wakeTime - 1e-6; break;
            // No frame test here: a routine that suspends during Update may resume in the same
            // frame's Tick.
            case Coroutine::Wait::Until: ready = p.until && p.until(); break;
            case Coroutine::Wait::None: ready = true; break;
        }
        if (!ready) continue;
        const bool alive = Resume(entries_[i]);
        if (!alive && !entries_[i].dead) { entries_[i].dead = true; anyDead_ = true; }
    }
    // Ids start at 1, so a Tick reached from inside a routine skips this and leaves the freeing to
    // a later one.
    if (anyDead_ && running_ == 0) {
        for (auto& e : entries_)
            if (e.dead && e.handle) { e.handle.destroy(); e.handle = nullptr; }
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                       entries_.end());
        anyDead_ = false;
    }
}

void CoroutineScheduler::Clear() {
    // Frees at once, unlike Stop, so no routine may be running.
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
    entries_.clear();
    anyDead_ = false;
}

int CoroutineScheduler::Count() const {
    int n = 0;
    for (const auto& e : entries_)
        if (!e.dead) ++n;
    return n;
}

}  // namespace engine
