#pragma once
// The pause a file worker (a cache copy, the read-ahead) makes after each block it
// read, so playback keeps the disk and the processor. Tests put a gate of their own in
// its place to hold a worker between blocks and let it go again.
#include <atomic>

class BlockPacer {
public:
    virtual ~BlockPacer() = default;
    // Called on the worker's thread after each block: pauses about ms milliseconds
    // (0: none). May return early once stop is set. Must be safe from any thread.
    virtual void AfterBlock(int ms, const std::atomic<bool>& stop) = 0;
    // Whether a background worker runs at idle priority, yielding to every other task.
    virtual bool IdlePriority() const = 0;
};

// Sleeps the time asked for.
class SleepPacer : public BlockPacer {
public:
    void AfterBlock(int ms, const std::atomic<bool>& stop) override;
    bool IdlePriority() const override { return true; }
};

// The pacer workers started from now on use: a SleepPacer unless a test installed
// another. Install from the user-interface thread; workers are handed the pacer at start.
BlockPacer& CurrentBlockPacer();
// nullptr restores the SleepPacer. The caller keeps ownership and keeps the pacer alive
// while any worker started with it runs.
void SetCurrentBlockPacer(BlockPacer* pacer);

// Installs a pacer for its lifetime, then restores the previous one.
class ScopedBlockPacer {
public:
    explicit ScopedBlockPacer(BlockPacer& pacer);
    ~ScopedBlockPacer();
    ScopedBlockPacer(const ScopedBlockPacer&) = delete;
    ScopedBlockPacer& operator=(const ScopedBlockPacer&) = delete;

private:
    BlockPacer* previous_;
};
