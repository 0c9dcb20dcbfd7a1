#include "game/services/AdContinuation.h"

#include <utility>

namespace rookmarch::services {

void AdContinuation::Store(AdTicket ticket, Callback callback) {
    Callback old;
    {
        std::lock_guard lock(mutex_);
        ticket_ = ticket;
        old = std::exchange(callback_, std::move(callback));
    }
    // The replaced continuation's captures go away outside the lock.
}

AdContinuation::Callback AdContinuation::Take(AdTicket ticket) {
    std::lock_guard lock(mutex_);
    if (!callback_ || ticket_ != ticket) return {};
    ticket_ = 0;
    return std::exchange(callback_, {});
}

bool AdContinuation::Drop(AdTicket ticket) {
    Callback dropped = Take(ticket);
    return static_cast<bool>(dropped);
}

bool AdContinuation::HasValue() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(callback_);
}

AdTicket AdContinuation::ticket() const {
    std::lock_guard lock(mutex_);
    return ticket_;
}

}  // namespace rookmarch::services
