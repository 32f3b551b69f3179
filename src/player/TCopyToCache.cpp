#include "player/TCopyToCache.h"

#include "player/BlockPacer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <vector>

QString CacheCopyPartPath(const QString& folder, const QString& key) { return folder + key + QStringLiteral(".part"); }

namespace {

// Removes the unfinished copy and gives the state it ended in.
int Discard(QFile& part, int state) {
    part.close();
    part.remove();
    return state;
}

}  // namespace

int TCopyToCache::Execute(const CacheCopyJob& job, CacheCopyFlags& flags, BlockPacer& pacer) {
    if (!QDir().mkpath(job.folder))
        return CopyFolderNotMade;
    const QFileInfo source_info(job.source);
    if (!source_info.exists() || !source_info.isFile())
        return CopySourceMissing;
    QFile source(job.source);
    if (!source.open(QIODevice::ReadOnly))
        return CopyFailed;
    // Unbuffered, so a full disk shows at the write that hits it.
    QFile part(CacheCopyPartPath(job.folder, job.key));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return CopyFailed;

    std::vector<char> buffer(CacheCopyBlockSize);
    qint64 copied = 0;
    for (;;) {
        const qint64 got = source.read(buffer.data(), CacheCopyBlockSize);
        if (got < 0)
            return Discard(part, CopyFailed);
        if (got > 0 && part.write(buffer.data(), got) != got)
            return Discard(part, CopyFailed);
        copied += got;
        if (got < CacheCopyBlockSize)
            break;
        const bool pause = !job.wait && !flags.stopped_by_user.load();
        pacer.AfterBlock(pause ? BackgroundCopyPauseMs : 0, flags.cancel);
        if (flags.cancel.load()) {
            flags.cancel.store(false);
            return Discard(part, CopyCancelled);
        }
    }
    source.close();
    // A source that shrank or grew while it was read is not the file that was asked for.
    if (copied != job.size || !part.flush())
        return Discard(part, CopyFailed);
    part.close();
    const QString target = job.folder + job.key;
    // rename() replaces an existing copy in one step.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return Discard(part, CopyFailed);
    return CopyIdle;
}

TCopyToCache::TCopyToCache(const CacheCopyJob& job, CacheCopyFlags& flags, BlockPacer& pacer, QObject& receiver,
                           std::function<void()> on_end)
    : thread_(QThread::create([job, &flags, &pacer, &receiver, on_end = std::move(on_end)] {
          const int state = Execute(job, flags, pacer);
          flags.state.store(state);
          QMetaObject::invokeMethod(&receiver, on_end, Qt::QueuedConnection);
      })) {
    // A copy the player does not wait for yields to playback.
    thread_->start(job.wait || !pacer.IdlePriority() ? QThread::NormalPriority : QThread::IdlePriority);
}

TCopyToCache::~TCopyToCache() { thread_->wait(); }
