#pragma once

#include "game/services/IAdsService.h"

#include <functional>
#include <memory>
#include <mutex>

namespace rookmarch::services {

// The continuation of the ad being shown, shared by the main thread (which stores it when it
// shows an ad) and the ad network's thread (whose event takes it). Store and Take are one
// exchange under a lock, and Take hands it over only for the show it was stored with, so it is
// taken at most once and a late event of an earlier show never takes a newer show's continuation.
// Copies share one slot, so an event handler can hold the slot beyond its owner's life.
class AdContinuation {
public:
    using Callback = std::function<void()>;

    // Replaces whatever was stored, for the show `ticket`.
    void Store(AdTicket ticket, Callback callback) const;
    // The stored continuation if it belongs to `ticket` (and clears it); else an empty one.
    Callback Take(AdTicket ticket) const;
    // Drops the continuation of `ticket` if it is still stored; true if there was one.
    bool Drop(AdTicket ticket) const;

    bool HasValue() const;
    AdTicket ticket() const;

private:
    struct Slot {
        std::mutex mutex;
        AdTicket ticket = 0;
        Callback callback;
    };
    std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

}  // namespace rookmarch::services
