#pragma once

#include "game/services/IAdsService.h"

#include <functional>
#include <mutex>

namespace rookmarch::services {

// The continuation of the ad being shown, shared by the main thread (which stores it when it
// shows an ad) and the ad service's thread (whose event takes it). Store and Take are one
// exchange under a lock, and Take hands it over only for the show it was stored with, so it is
// taken at most once and a late event of an earlier show never takes a newer show's continuation.
class AdContinuation {
public:
    using Callback = std::function<void()>;

    // Replaces whatever was stored, for the show `ticket`.
    void Store(AdTicket ticket, Callback callback);
    // The stored continuation if it belongs to `ticket` (and clears it); else an empty one.
    Callback Take(AdTicket ticket);
    // Drops the continuation of `ticket` if it is still stored (a show that never answered).
    bool Drop(AdTicket ticket);

    bool HasValue() const;
    AdTicket ticket() const;

private:
    mutable std::mutex mutex_;
    AdTicket ticket_ = 0;
    Callback callback_;
};

}  // namespace rookmarch::services
