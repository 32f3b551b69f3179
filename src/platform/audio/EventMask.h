#pragma once
#include <QObject>

#include <atomic>
#include <functional>

// Hands events from audio threads to the thread the mask lives on (the user-interface
// thread): the audio thread sets bits, and one queued wake-up runs the handler there with
// every bit set since the last run. Setting bits never blocks and never calls the UI.
class EventMask : public QObject {
    Q_OBJECT
public:
    // The handler runs on this object's thread with the collected bits.
    explicit EventMask(std::function<void(unsigned bits)> handler, QObject* parent = nullptr);

    // Any thread; never blocks.
    void Set(unsigned bits) noexcept;

private:
    void Deliver();

    std::function<void(unsigned)> handler_;
    std::atomic<unsigned> pending_{0};
    std::atomic<bool> queued_{false};
};
