/*
 * Guards one callback and its ticket with a mutex, so that storing, taking and dropping each
 * happen as a single step.
 */
#include "game/services/AdContinuation.h"

#include <utility>

namespace rookmarch::services {

void AdContinuation::Store(AdTicket ticket, Callback callback) const {
    Callback old;
    {
        std::lock_guard lock(slot_->mutex);
        slot_->ticket = ticket;
        old = std::exchange(slot_->callback, std::move(callback));
    }
    // The replaced continuation's captures go away outside the lock.
}

AdContinuation::Callback AdContinuation::Take(AdTicket ticket) const {
    std::lock_guard lock(slot_->mutex);
    // A ticket that does not match leaves the slot untouched, so the newer callback stays
    // available.
    if (!slot_->callback || slot_->ticket != ticket) return {};
    slot_->ticket = 0;
    return std::exchange(slot_->callback, {});
}

bool AdContinuation::Drop(AdTicket ticket) const {
    // Take() has released the lock by the time the callback is destroyed here, so its captures may
    // use this slot again.
    Callback dropped = Take(ticket);
    return static_cast<bool>(dropped);
}

bool AdContinuation::HasValue() const {
    std::lock_guard lock(slot_->mutex);
    return static_cast<bool>(slot_->callback);
}

AdTicket AdContinuation::ticket() const {
    std::lock_guard lock(slot_->mutex);
    return slot_->ticket;
}

}  // namespace rookmarch::services
