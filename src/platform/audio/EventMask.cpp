/*
 * Merges bits set from other threads into one queued handler call on the object's own thread.
 */
#include "platform/audio/EventMask.h"

EventMask::EventMask(std::function<void(unsigned)> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

void EventMask::Set(unsigned bits) noexcept {
    pending_.fetch_or(bits, std::memory_order_acq_rel);
    if (!queued_.exchange(true, std::memory_order_acq_rel))
        QMetaObject::invokeMethod(this, &EventMask::Deliver, Qt::QueuedConnection);
}

void EventMask::Deliver() {
    // Cleared before the bits are taken, so that a Set landing after the exchange queues a wake-up
    // of its own.
    queued_.store(false, std::memory_order_release);
    const unsigned bits = pending_.exchange(0, std::memory_order_acq_rel);
    if (bits)
        handler_(bits);
}
