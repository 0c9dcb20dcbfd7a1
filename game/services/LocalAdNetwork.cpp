/*
 * Simulates an ad network inside the process. Requests to load, show or close an ad become jobs
 * that run one at a time, on a worker thread or, in a build without one, inside Tick. A load sets
 * a timer on a clock that Tick moves, and its outcome goes to the registered listeners as events.
 * A show queues a presentation for the main thread, which must report it closed under the same
 * ticket before another ad can show. The slots and the ticket on screen belong to the jobs and
 * need no lock; the queues and the clock are guarded by one mutex.
 */
#include "game/services/LocalAdNetwork.h"

#include "engine/core/Log.h"
#include "engine/core/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace rookmarch::services {

namespace {
enum class Format { RewardedVideo, Interstitial, Banner };
// A slot returns to Empty when its ad is shown, when the load gets no fill, or when the banner is
// destroyed. StartLoad does nothing unless the slot is Empty.
enum class Slot { Empty, Loading, Loaded };

// Shares code 509 with kNotLoaded, so the code alone does not tell a load without fill from a show
// with nothing loaded.
const AdError kNoFill{509, "no fill"};
const AdError kNotInitialised{508, "the network is not initialised"};
const AdError kNotLoaded{509, "no ad loaded"};
const AdError kShowFailed{520, "the ad could not be shown"};
const AdError kAnotherOnScreen{521, "another ad is on screen"};

// How many different ads the network has to show.
constexpr int kCreatives = 3;
}  // namespace

// Jobs capture a bare Core pointer, because a shared_ptr kept in Core's own queue would hold Core
// alive in a cycle. The pointer stays valid because whoever runs a job, Run's thread or Tick,
// holds a shared_ptr for that time.
struct LocalAdNetwork::Core {
    using Job = std::function<void()>;
    struct QueuedJob {
        double at = 0;  // the network's clock when it was handed in
        Job job;
    };
    // The comparison is turned round because the standard heap functions keep the greatest element
    // in front: a timer due at 1.5 compares less than one due at 1.0, so the one due at 1.0 comes
    // out first.
    struct Timer {
        double due = 0;
        uint64_t order = 0;
        Job job;
        // The heap's top is the earliest; equal times keep the order they were set in.
        bool operator<(const Timer& o) const { return due != o.due ? due > o.due : order > o.order; }
    };

    explicit Core(const LocalAdNetworkSettings& s) : settings(s) {}

    const LocalAdNetworkSettings settings;

    // Shared with the main thread, under mutex.
    std::mutex mutex;
    std::condition_variable workCv;  // jobs came in or the clock moved
    std::condition_variable idleCv;  // the thread ran out of work, or stopped
    std::deque<QueuedJob> jobs;
    std::vector<Timer> timers;
    uint64_t timerOrder = 0;
    // clock is the app's time less pausedFor, the total time spent paused; lastTick is the raw
    // time of the previous Tick, from which the next paused span is measured.
    double clock = 0, lastTick = 0, pausedFor = 0;
    bool paused = false;
    // Set while a job runs with the mutex released. Without it the network would look idle as soon
    // as its last job left the queue, before that job had raised its events.
    bool busy = false;
    bool stop = false, exited = false;
    std::thread::id threadId;
    std::deque<AdPresentation> presentations;

    // These let the getters answer without the mutex. A load or a show changes its flag before it
    // raises the matching event, so a handler that asks sees the new state.
    std::atomic<bool> rewardedAvailable{false};
    std::atomic<bool> interstitialReady{false};
    std::atomic<bool> bannerShown{false};
    std::atomic<bool> pausedFlag{false};
    std::atomic<bool> hung{false};

    // Separate from mutex, so changing the listeners does not hold up the job queue.
    std::mutex eventsMutex;
    std::vector<std::shared_ptr<IAdsEvents>> events;

    // The network thread's own.
    double now = 0;  // the time of the job or timer being run
    bool initialised = false;
    std::vector<std::string> units;
    Slot rewarded = Slot::Empty, interstitial = Slot::Empty, banner = Slot::Empty;
    bool bannerWanted = false;
    // 0 means no ad is on screen. Show refuses while this is set, and Closed is what resets it.
    AdTicket showing = 0;
    AdFormat showingFormat = AdFormat::Interstitial;
    int creative = 0;

    bool DueLocked() const { return !timers.empty() && timers.front().due <= clock; }
    // Whether the caller is the network's own work (a job handing in another).
    bool OnNetworkLocked() const {
        if constexpr (engine::kWorkerThreads) return std::this_thread::get_id() == threadId;
        return busy;  // one thread: whatever comes in while a job runs comes from that job
    }
    // A timer still in the future counts as idle. Otherwise a lockstep Tick would wait for a load
    // that only later Ticks can make due.
    bool IdleLocked() const { return !busy && jobs.empty() && !DueLocked(); }

    // Takes the mutex itself, so the caller must not hold it; RunNext releases it around each job,
    // which lets an event handler submit more work. For example, if a timer due at 1.5 runs when
    // the clock is already at 1.6, a job its handler submits is stamped 1.5, and a one-second load
    // started by that job is due at 2.5, not 2.6.
    void Submit(Job job) {
        {
            std::lock_guard lock(mutex);
            // Work the thread hands itself is stamped with its own time, so the answer does not
            // depend on how far the main thread has got meanwhile.
            const double at = OnNetworkLocked() ? now : clock;
            jobs.push_back({at, std::move(job)});
        }
        workCv.notify_one();
    }

    // Network thread: `job` runs once the clock reaches now + seconds.
    void After(double seconds, Job job) {
        // No wake-up is needed: this is called from within a job, and the loop that ran the job
        // looks at the timers again once it returns.
        std::lock_guard lock(mutex);
        timers.push_back({now + seconds, timerOrder++, std::move(job)});
        std::push_heap(timers.begin(), timers.end());
    }

    // Handlers are called on a copy of the list with no lock held, so they may add or remove
    // listeners themselves. The copied pointers keep each listener alive through the loop, and one
    // removed meanwhile still gets this event. A standard exception from one handler is logged and
    // does not keep the event from the rest.
    template <typename Fn>
    void Raise(Fn&& fn) {
        std::vector<std::shared_ptr<IAdsEvents>> targets;
        {
            std::lock_guard lock(eventsMutex);
            targets = events;
        }
        for (const auto& e : targets) {
            try {
                fn(*e);
            } catch (const std::exception& ex) {
                engine::Log::Error("ads: an event handler failed: {}", ex.what());
            }
        }
    }

    static void Run(const std::shared_ptr<Core>& c) {
        std::unique_lock lock(c->mutex);
        for (;;) {
            c->workCv.wait(lock, [&] { return c->stop || !c->jobs.empty() || c->DueLocked(); });
            // Checked before any work is taken, so jobs still queued at destruction are dropped
            // and raise no events.
            if (c->stop) break;
            c->RunNext(lock);
            if (c->IdleLocked()) c->idleCv.notify_all();
        }
        // Set under the mutex before the last notify, because both the destructor and a waiting
        // Tick test it when they wake.
        c->exited = true;
        c->idleCv.notify_all();
    }

    // Without a thread: everything due by the clock, as a lockstep tick waits for on the desktop.
    void RunDue(std::unique_lock<std::mutex>& lock) {
        while (!stop && !IdleLocked()) RunNext(lock);
    }

    // Runs the next job, else the earliest due timer; the lock is held on entry and on return.
    void RunNext(std::unique_lock<std::mutex>& lock) {
        // The caller must have seen a queued job or a due timer, as the wait in Run and the loop
        // in RunDue do; with neither, the timer branch would pop an empty heap.
        Job job;
        if (!jobs.empty()) {
            QueuedJob q = std::move(jobs.front());
            jobs.pop_front();
            // Jobs go ahead of timers whatever their times, so now can step back: a job stamped
            // 2.0 runs before a waiting timer due at 1.8.
            now = q.at;
            job = std::move(q.job);
        } else {
            // Moves the earliest timer to the back of the vector, which is why it is then taken
            // from there.
            std::pop_heap(timers.begin(), timers.end());
            Timer t = std::move(timers.back());
            timers.pop_back();
            now = t.due;
            job = std::move(t.job);
        }
        busy = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& ex) {
            engine::Log::Error("ads: the local ad network failed: {}", ex.what());
        }
        // Destroys whatever the job captured while the mutex is free, so that a destructor run
        // here could take it without a deadlock.
        job = nullptr;
        lock.lock();
        busy = false;
    }

    // --- the network's own work, on its thread ---

    float Latency(Format f) const {
        switch (f) {
            case Format::RewardedVideo: return settings.rewardedVideoLoadSeconds;
            case Format::Interstitial: return settings.interstitialLoadSeconds;
            case Format::Banner: return settings.bannerLoadSeconds;
        }
        return 1.0f;
    }
    Slot& SlotOf(Format f) {
        switch (f) {
            case Format::RewardedVideo: return rewarded;
            case Format::Interstitial: return interstitial;
            case Format::Banner: return banner;
        }
        return banner;
    }
    bool HasUnit(const char* unit) const { return std::find(units.begin(), units.end(), unit) != units.end(); }

    void LoadFailed(Format f, const AdError& error) {
        if (f == Format::Interstitial) Raise([&](IAdsEvents& e) { e.OnInterstitialAdLoadFailed(error); });
        if (f == Format::Banner) Raise([&](IAdsEvents& e) { e.OnBannerAdLoadFailed(error); });
        // A rewarded video that fails to load just stays unavailable.
    }

    void StartLoad(Format f) {
        const char* unit = f == Format::RewardedVideo ? "rewardedvideo" : f == Format::Interstitial ? "interstitial" : "banner";
        if (!initialised || !HasUnit(unit)) {
            // A unit missing from the list given to Init gets the same error as a network that was
            // not initialised.
            LoadFailed(f, kNotInitialised);
            return;
        }
        Slot& slot = SlotOf(f);
        if (slot != Slot::Empty) return;  // already loading or loaded
        slot = Slot::Loading;
        // Due times count from the job's own time: with the default 1.5 s, a rewarded load started
        // at 10.0 finishes at 11.5.
        After(Latency(f), [this, f] { FinishLoad(f); });
    }

    void FinishLoad(Format f) {
        Slot& slot = SlotOf(f);
        if (slot != Slot::Loading) return;  // the banner was removed meanwhile
        if (settings.mode == LocalAdMode::None) {
            // Emptied so that a later request can try again; nothing retries by itself.
            slot = Slot::Empty;
            LoadFailed(f, kNoFill);
            return;
        }
        slot = Slot::Loaded;
        switch (f) {
            case Format::RewardedVideo:
                rewardedAvailable.store(true);
                Raise([](IAdsEvents& e) { e.OnRewardedVideoAvailabilityChanged(true); });
                break;
            case Format::Interstitial:
                interstitialReady.store(true);
                Raise([](IAdsEvents& e) { e.OnInterstitialAdReady(); });
                break;
            case Format::Banner:
                bannerShown.store(true);
                Raise([](IAdsEvents& e) { e.OnBannerAdLoaded(); });
                break;
        }
    }

    void ShowFailed(Format f, AdTicket ticket, const AdError& error) {
        if (f == Format::RewardedVideo)
            Raise([&](IAdsEvents& e) { e.OnRewardedVideoAdShowFailed(ticket, error); });
        else
            Raise([&](IAdsEvents& e) { e.OnInterstitialAdShowFailed(ticket, error); });
    }

    void Show(Format f, AdTicket ticket) {
        Slot& slot = SlotOf(f);
        // The refusals come before any state changes, so a failed show uses up nothing: under
        // FailShow the ad stays loaded and is still reported as available.
        if (showing != 0) return ShowFailed(f, ticket, kAnotherOnScreen);
        if (slot != Slot::Loaded) return ShowFailed(f, ticket, kNotLoaded);
        if (settings.mode == LocalAdMode::FailShow) return ShowFailed(f, ticket, kShowFailed);

        // Must come before the StartLoad below, which would otherwise find the slot Loaded and
        // skip the next video.
        slot = Slot::Empty;
        showing = ticket;
        AdPresentation p;
        p.ticket = ticket;
        p.creative = creative;
        creative = (creative + 1) % kCreatives;
        if (f == Format::RewardedVideo) {
            rewardedAvailable.store(false);
            showingFormat = AdFormat::RewardedVideo;
            p.format = AdFormat::RewardedVideo;
            p.videoSeconds = settings.videoSeconds;
            p.closeButtonDelay = 0.0f;
            // The cap at half the length makes the viewer leave before the end even of a short
            // video. By default min(1.5, 5.0 * 0.5) gives 1.5 s; a 2 s video would close at 1.0 s.
            if (settings.mode == LocalAdMode::CloseEarly) p.closeItselfAfter = std::min(settings.closeEarlyAfter, settings.videoSeconds * 0.5f);
        } else {
            interstitialReady.store(false);
            showingFormat = AdFormat::Interstitial;
            p.format = AdFormat::Interstitial;
            p.closeButtonDelay = settings.interstitialCloseDelay;
        }
        {
            // The lock ends with this block, before the events are raised: a handler that calls
            // back into the network takes the same mutex, which is not recursive.
            std::lock_guard lock(mutex);
            presentations.push_back(p);
        }
        if (f == Format::RewardedVideo) {
            Raise([](IAdsEvents& e) { e.OnRewardedVideoAvailabilityChanged(false); });
            Raise([&](IAdsEvents& e) { e.OnRewardedVideoAdOpened(ticket); });
            Raise([&](IAdsEvents& e) { e.OnRewardedVideoAdStarted(ticket); });
            StartLoad(Format::RewardedVideo);  // the next video loads while this one plays
        } else {
            Raise([&](IAdsEvents& e) { e.OnInterstitialAdOpened(ticket); });
            Raise([&](IAdsEvents& e) { e.OnInterstitialAdShowSucceeded(ticket); });
        }
    }

    void Closed(AdTicket ticket, bool watched) {
        // Ignores a late or repeated report, so one showing pays at most once. The test for 0 is
        // needed because showing is also 0 when nothing is on screen.
        if (showing != ticket || ticket == 0) return;
        showing = 0;
        if (showingFormat == AdFormat::RewardedVideo) {
            // A watched video raises ended, rewarded and closed, in that order; one left early
            // raises only closed.
            if (watched) {
                Raise([&](IAdsEvents& e) { e.OnRewardedVideoAdEnded(ticket); });
                AdPlacementInfo info;
                info.ticket = ticket;
                Raise([&](IAdsEvents& e) { e.OnRewardedVideoAdRewarded(info); });
            }
            Raise([&](IAdsEvents& e) { e.OnRewardedVideoAdClosed(ticket); });
        } else {
            Raise([&](IAdsEvents& e) { e.OnInterstitialAdClosed(ticket); });
        }
    }
};

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings)
    : settings_(settings), core_(std::make_shared<Core>(settings)) {
    if constexpr (!engine::kWorkerThreads) return;  // its work runs in Tick
    std::shared_ptr<Core> core = core_;
    // Held until threadId is set. Run needs this mutex before it can take a job, so no job can
    // compare its thread against an unset id.
    std::lock_guard lock(core_->mutex);
    thread_ = std::thread([core] { Core::Run(core); });
    core_->threadId = thread_.get_id();
}

LocalAdNetwork::~LocalAdNetwork() {
    if (!thread_.joinable()) {
        // No thread: a Tick that is running the network's work (and dropped it from an event)
        // holds the state and stops after that job.
        std::lock_guard lock(core_->mutex);
        core_->stop = true;
        return;
    }
    std::unique_lock lock(core_->mutex);
    core_->stop = true;
    core_->workCv.notify_all();
    // Dropped from inside one of its own events: the thread ends by itself once that returns.
    if (std::this_thread::get_id() == core_->threadId) {
        lock.unlock();
        thread_.detach();
        return;
    }
    // Waiting releases the mutex, which the thread needs in order to see stop and set exited.
    const bool ended = core_->idleCv.wait_for(lock, std::chrono::seconds(1), [&] { return core_->exited; });
    lock.unlock();
    if (ended) {
        thread_.join();
    } else {
        // Stuck in a handler: the game still closes; the thread keeps the state it uses.
        engine::Log::Warn("ads: the local ad network's thread did not stop; leaving it behind");
        thread_.detach();
    }
}

void LocalAdNetwork::ValidateIntegration() {
    const LocalAdMode mode = settings_.mode;
    core_->Submit([mode] { engine::Log::Debug("ads: local ad network integrated, mode {}", LocalAdModeName(mode)); });
}

void LocalAdNetwork::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
    Core* c = core_.get();
    // The key and the units are copied into the job, since the caller's strings may be gone by the
    // time it runs.
    core_->Submit([c, appKey, adUnits] {
        if (appKey.empty()) {
            engine::Log::Warn("ads: no application key; the ad network stays off");
            return;
        }
        c->initialised = true;
        c->units = adUnits;
        // Only the rewarded video starts loading by itself; interstitials and banners wait for
        // their own calls.
        if (c->HasUnit("rewardedvideo")) c->StartLoad(Format::RewardedVideo);
    });
}

void LocalAdNetwork::LoadBanner(BannerSize, BannerPosition) {
    Core* c = core_.get();
    core_->Submit([c] {
        c->bannerWanted = true;
        c->StartLoad(Format::Banner);
    });
}

void LocalAdNetwork::DestroyBanner() {
    Core* c = core_.get();
    core_->Submit([c] {
        c->bannerWanted = false;
        c->banner = Slot::Empty;
        c->bannerShown.store(false);
    });
}

void LocalAdNetwork::LoadInterstitial() {
    Core* c = core_.get();
    core_->Submit([c] { c->StartLoad(Format::Interstitial); });
}

// Reflects the jobs run so far: a show that is still queued has not lowered it yet.
bool LocalAdNetwork::IsInterstitialReady() const { return core_->interstitialReady.load(); }

void LocalAdNetwork::ShowInterstitial(AdTicket ticket) {
    Core* c = core_.get();
    core_->Submit([c, ticket] { c->Show(Format::Interstitial, ticket); });
}

bool LocalAdNetwork::IsRewardedVideoAvailable() const { return core_->rewardedAvailable.load(); }

void LocalAdNetwork::ShowRewardedVideo(AdTicket ticket) {
    Core* c = core_.get();
    core_->Submit([c, ticket] { c->Show(Format::RewardedVideo, ticket); });
}

void LocalAdNetwork::OnApplicationPause(bool paused) {
    std::lock_guard lock(core_->mutex);
    // Skips the job queue and takes effect at the next Tick, which counts the whole span since the
    // previous Tick as paused or not by this flag.
    core_->paused = paused;
    core_->pausedFlag.store(paused);
}

void LocalAdNetwork::AddEvents(std::shared_ptr<IAdsEvents> events) {
    // Raise dereferences each entry without a check, so null must not get into the list.
    if (!events) return;
    std::lock_guard lock(core_->eventsMutex);
    core_->events.push_back(std::move(events));
}

void LocalAdNetwork::RemoveEvents(const std::shared_ptr<IAdsEvents>& events) {
    std::lock_guard lock(core_->eventsMutex);
    auto& list = core_->events;
    // Drops every entry for this listener, including duplicates; one added twice gets each event
    // twice until then.
    list.erase(std::remove(list.begin(), list.end(), events), list.end());
}

void LocalAdNetwork::Tick(double now) {
    const std::shared_ptr<Core> keep = core_;  // an event may drop the network while its work runs here
    Core& c = *keep;
    std::unique_lock lock(c.mutex);
    // A paused app's network clock stands still: loads finish that much later.
    if (c.paused) c.pausedFor += now - c.lastTick;
    c.lastTick = now;
    // For example, with no earlier pause, a Tick at 10 and a paused one at 13 make pausedFor 3 and
    // leave the clock at 10; an unpaused Tick at 14 then moves it to 11.
    c.clock = now - c.pausedFor;
    if constexpr (!engine::kWorkerThreads) {
        c.RunDue(lock);
        return;
    }
    if (c.IdleLocked()) return;
    // The moved clock may have made a timer due, and the sleeping thread tests that again only
    // when woken.
    c.workCv.notify_one();
    // Once hung is set it stays set, so the full wait limit is spent at most once and later Ticks
    // behave as in free mode.
    if (!settings_.lockstep || c.hung.load()) return;
    const auto limit = std::chrono::duration<double>(settings_.lockstepWaitLimit);
    if (!c.idleCv.wait_for(lock, limit, [&] { return c.IdleLocked() || c.exited; })) {
        c.hung.store(true);
        lock.unlock();
        engine::Log::Warn("ads: the local ad network did not answer in {:.1f} s; the game goes on without waiting for it",
                          settings_.lockstepWaitLimit);
    }
}

std::optional<AdPresentation> LocalAdNetwork::TakePresentation() {
    std::lock_guard lock(core_->mutex);
    if (core_->presentations.empty()) return std::nullopt;
    AdPresentation p = core_->presentations.front();
    core_->presentations.pop_front();
    return p;
}

void LocalAdNetwork::PresentationClosed(AdTicket ticket, bool watched) {
    Core* c = core_.get();
    core_->Submit([c, ticket, watched] { c->Closed(ticket, watched); });
}

void LocalAdNetwork::PresentationClicked(AdTicket ticket) {
    Core* c = core_.get();
    core_->Submit([c, ticket] {
        // A click counts only while its own ad is on screen; one that arrives after the close is
        // dropped.
        if (c->showing != ticket || ticket == 0) return;
        if (c->showingFormat == AdFormat::RewardedVideo)
            c->Raise([&](IAdsEvents& e) { e.OnRewardedVideoAdClicked(ticket); });
        else
            c->Raise([&](IAdsEvents& e) { e.OnInterstitialAdClicked(ticket); });
    });
}

bool LocalAdNetwork::IsBannerShown() const { return core_->bannerShown.load(); }
bool LocalAdNetwork::IsPaused() const { return core_->pausedFlag.load(); }
bool LocalAdNetwork::IsHung() const { return core_->hung.load(); }

}  // namespace rookmarch::services
