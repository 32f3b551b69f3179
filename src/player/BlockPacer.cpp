/*
 * Chooses the pacer for file workers: one atomic pointer names the installed pacer, and null means
 * the shared SleepPacer.
 */
#include "player/BlockPacer.h"

#include <chrono>
#include <thread>

namespace {

std::atomic<BlockPacer*> installed_pacer{nullptr};

// Built on first use; C++ lets one thread construct it while others wait.
BlockPacer& TheSleepPacer() {
    static SleepPacer pacer;
    return pacer;
}

}  // namespace

void SleepPacer::AfterBlock(int ms, const std::atomic<bool>&) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

BlockPacer& CurrentBlockPacer() {
    BlockPacer* pacer = installed_pacer.load(std::memory_order_acquire);
    return pacer != nullptr ? *pacer : TheSleepPacer();
}

void SetCurrentBlockPacer(BlockPacer* pacer) { installed_pacer.store(pacer, std::memory_order_release); }

ScopedBlockPacer::ScopedBlockPacer(BlockPacer& pacer) : previous_(installed_pacer.load(std::memory_order_acquire)) {
    SetCurrentBlockPacer(&pacer);
}

// Nested scopes must end in reverse order, or an outdated pointer is put back.
ScopedBlockPacer::~ScopedBlockPacer() { SetCurrentBlockPacer(previous_); }
