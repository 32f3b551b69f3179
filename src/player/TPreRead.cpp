/*
 * Reads a file through once on a worker thread and drops the bytes; the destructor raises the stop
 * flag and joins, so the thread is gone before the flags it uses are destroyed.
 */
#include "player/TPreRead.h"

#include "player/BlockPacer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <vector>

void TPreRead::Execute(const QString& path, BlockPacer& pacer, const std::atomic<bool>& stop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::vector<char> buffer(PreReadBlockSize);
    while (!stop.load()) {
        // A short read is the end of the file or an error (-1); both end the loop.
        if (file.read(buffer.data(), PreReadBlockSize) < PreReadBlockSize)
            break;
        pacer.AfterBlock(PreReadPauseMs, stop);
    }
}

TPreRead::TPreRead(const QString& path, BlockPacer& pacer)
    : thread_(QThread::create([this, path, &pacer] {
          Execute(path, pacer, stop_);
          running_.store(false);
      })) {
    thread_->start(pacer.IdlePriority() ? QThread::IdlePriority : QThread::NormalPriority);
}

TPreRead::~TPreRead() {
    RequestStop();
    thread_->wait();
}

bool TPreRead::WaitEnded(int ms) { return thread_->wait(QDeadlineTimer(ms)); }
