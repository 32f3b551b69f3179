#pragma once
// The read-ahead: reads a track's file on its own thread, in 8192-byte blocks with a
// pause after each, and throws the data away, so a slow medium has the file in the
// system's cache before the decoder needs it. It runs to the end of the file or until
// it is asked to stop.
#include <QString>

#include <atomic>
#include <memory>

class BlockPacer;
class QThread;

inline constexpr int PreReadBlockSize = 8192;
inline constexpr int PreReadPauseMs = 40;

class TPreRead {
public:
    // Starts reading path at idle priority; pacer must outlive this object.
    TPreRead(const QString& path, BlockPacer& pacer);
    // Asks the thread to stop and waits for it.
    ~TPreRead();
    TPreRead(const TPreRead&) = delete;
    TPreRead& operator=(const TPreRead&) = delete;

    // The stop flag: the thread ends after the block it reads.
    void RequestStop() { stop_.store(true); }
    bool Running() const { return running_.load(); }
    // Waits up to ms for the thread to end; true when it has.
    bool WaitEnded(int ms);

    // The thread body; a missing or unreadable file ends at once. Any thread.
    static void Execute(const QString& path, BlockPacer& pacer, const std::atomic<bool>& stop);

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{true};
    std::unique_ptr<QThread> thread_;
};
