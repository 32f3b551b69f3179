#pragma once
// A worker's pause between blocks that a test holds and lets go: while held, a worker
// waits at its next pause until released, or until its stop flag is set (unless the
// pacer is told to ignore that, as a read stuck on its medium would). Installed with
// ScopedBlockPacer; it never sleeps a fixed time.
#include "player/BlockPacer.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class HeldPacer : public BlockPacer {
public:
    void Hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    void IgnoreStop(bool ignore) {
        std::lock_guard lock(mutex_);
        ignore_stop_ = ignore;
    }
    // Runs on the worker's thread at each pause, before any hold.
    void OnPause(std::function<void()> action) {
        std::lock_guard lock(mutex_);
        on_pause_ = std::move(action);
    }
    // Waits up to ms until a worker waits at a held pause.
    bool WaitUntilHeld(int ms = 30000) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return waiting_ > 0; });
    }
    // The pauses asked for so far, in ms, in order.
    std::vector<int> Pauses() const {
        std::lock_guard lock(mutex_);
        return pauses_;
    }

    // A held worker runs at normal priority, so a busy machine cannot starve the test.
    bool IdlePriority() const override { return false; }

    void AfterBlock(int ms, const std::atomic<bool>& stop) override {
        std::unique_lock lock(mutex_);
        pauses_.push_back(ms);
        if (on_pause_)
            on_pause_();
        ++waiting_;
        changed_.notify_all();
        // The stop flag is set without a notice to this pacer: look at it often.
        while (held_ && (ignore_stop_ || !stop.load()))
            changed_.wait_for(lock, std::chrono::milliseconds(1));
        --waiting_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool ignore_stop_ = false;
    int waiting_ = 0;
    std::function<void()> on_pause_;
    std::vector<int> pauses_;
};
