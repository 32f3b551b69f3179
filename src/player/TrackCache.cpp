/*
 * Keeps copies of tracks in the cache folder, and keeps the records' date and size fields and
 * CacheUsed in step with them. StartCopy is the one way in for a new copy: it makes room, waits
 * for the running copy, records a finished one and only then replaces job_ and starts the thread.
 * CacheFile records a copy it waited for; a background copy sets background_pending_ and is
 * recorded by a later RecordFinishedCacheCopy. The age rule that picks copies for deletion rests
 * on the date field, which recording and playing both renew.
 */
#include "player/TrackCache.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/FileAge.h"
#include "library/LibraryDatabase.h"
#include "library/MessageDialog.h"
#include "library/RecordFields.h"
#include "library/TempMessages.h"
#include "library/TrackAvailability.h"
#include "platform/Clock.h"
#include "platform/DriveTable.h"
#include "platform/FileAvailable.h"
#include "player/CacheFolders.h"
#include "player/BlockPacer.h"
#include "player/MainSettings.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

const QLatin1String kFixedDisk("3");
const QLatin1String kNetworkDrive("4");

// Records per part of the start-up sum of the copies' sizes.
constexpr qsizetype kCacheSumPart = 4096;

// A key names a file in the cache folder only when it is a plain name.
bool UsableCopyName(const QString& key) {
    // The key is appended to the folder path, so "." and ".." would name a folder, a slash would
    // lead into another one, and a zero character would end the name early in the C string that
    // rename() gets.
    return !key.isEmpty() && key != QLatin1String(".") && key != QLatin1String("..") && !key.contains(u'/') &&
           !key.contains(QChar(0));
}

QString NowStamp() { return QString::number(PackFileDateTime(CurrentClock().Now())); }

}  // namespace

TrackCache::TrackCache(LibraryDatabase& db, const MainSettings& settings, TrackCacheHost& host,
                       MessageDialog& dialog)
    : db_(db), settings_(settings), host_(host), dialog_(dialog) {}

TrackCache::~TrackCache() {
    // Raised before either wait, so the copy winds down while the read-ahead is being joined.
    flags_.cancel.store(true);
    pre_read_.reset();
    // The ended thread may have left a CopyEnded call in the queue; Qt drops it when receiver_ is
    // destroyed.
    copy_.reset();
}

bool TrackCache::CachingOn() const { return !switched_off_ && settings_.Cache.CachingOn(); }

QString TrackCache::CacheFolder() const { return settings_.Cache.CacheFolder(); }

QString TrackCache::FinishedBackgroundKey() const {
    // CopyIdle also stands for "nothing ever ran", so only together with background_pending_ does
    // it mean a finished copy that still has to be recorded.
    return background_pending_ && CopyState() == CopyIdle ? job_.key : QString();
}

bool TrackCache::OkToCache(int record) const {
    if (!CachingOn() || record < 0 || record >= db_.Records().Count())
        return false;
    const QString& line = db_.Records().At(record);
    const QStringView type = FieldView(line, Field::DrvType);
    if (type == kFixedDisk)
        return false;
    // Every type other than "3" and "4" follows CacheRemovable, an empty one included.
    const bool network = type == kNetworkDrive;
    if (!(network ? settings_.Cache.CacheNetwork : settings_.Cache.CacheRemovable))
        return false;
    return !FieldView(line, Field::FileName).endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive);
}

void TrackCache::PreRead(const QString& path) {
    if (pre_read_) {
        pre_read_->RequestStop();
        // A read-ahead stuck on its medium keeps its stop flag; nothing new starts.
        if (!pre_read_->WaitEnded(PreReadStopWaitMs))
            return;
    }
    // The old thread has ended here, so this join returns at once. After a time-out the old object
    // stays in pre_read_, and the next call asks and waits again.
    pre_read_.reset();
    pre_read_ = std::make_unique<TPreRead>(path, CurrentBlockPacer());
}

bool TrackCache::WaitWhileCopying(int step_ms, int limit_ms, const QString& message) {
    // The state is tested before the limit, so a copy that ends during the last step still counts
    // as ended. The time is the sum of the steps, not a clock reading: 100 and 60000 give at most
    // 600 waits.
    for (int waited = 0; CopyState() == CopyRunning; waited += step_ms) {
        if (waited >= limit_ms)
            return false;
        if (!message.isEmpty())
            ShowTempMessage(message, 2, 0, MsgAlign::Centre, InfoMsg);
        host_.WaitWithMessages(step_ms);
    }
    return true;
}

bool TrackCache::StartCopy(int row, const QString& key, bool wait) {
    const QString path = GetField(db_.Records().At(row), Field::FileName);
    if (!UsableCopyName(key) || !FileAvailable(path))
        return false;
    const qint64 size = QFileInfo(path).size();
    if (!ClearCacheSpace(size))
        return false;
    if (!WaitWhileCopying(OtherCopyWaitStepMs, OtherCopyWaitLimitMs, {})) {
        WriteEventLog(QStringLiteral("Cache copy of \"") + path + QStringLiteral("\" not started: another copy runs"));
        return false;
    }
    // The finished copy is recorded before its job is replaced; it may be this record's.
    RecordFinishedCacheCopy();
    if (IsCached(db_.Records(), row))
        return false;
    const QString folder = CacheFolder();
    const QString reason = MakeCacheFolder(folder);
    if (!reason.isEmpty()) {
        ReportOnce(folder, CacheFolderFailureText(folder, reason));
        // No thread ran, yet the state is no longer idle: CacheFile returns false, and
        // PreCacheAllowed refuses until a later copy completes.
        flags_.state.store(CopyFolderNotMade);
        return false;
    }
    // The old thread stores its final state before it queues its report, so it may still be alive
    // although the state says it ended. Joining it here keeps two threads from sharing flags_.
    copy_.reset();
    host_.ShowCachingBusy(true);
    job_ = CacheCopyJob{path, folder, key, size, wait};
    background_pending_ = !wait;
    // Execute clears the flag only when it acts on it. A cancel that came during the last block is
    // still set, and would end the new copy after its first full block.
    flags_.cancel.store(false);
    flags_.stopped_by_user.store(host_.StoppedByUser());
    // Set before the thread exists, so that a wait that begins right after this call cannot take
    // the old state for the end of the new copy.
    flags_.state.store(CopyRunning);
    copy_ = std::make_unique<TCopyToCache>(job_, flags_, CurrentBlockPacer(), receiver_, [this] { CopyEnded(); });

    const QString& line = db_.Records().At(row);
    const QString indent = QStringLiteral("\r   ");
    ShowTempMessage(QStringLiteral(" Caching track :") + indent + GetField(line, Field::AlbumArtist).left(40) + indent
                        + GetField(line, Field::Album).left(40) + indent + GetField(line, Field::Track).left(40),
                    4, 0, MsgAlign::Left, InfoMsg);
    WriteEventLog(QStringLiteral("Caching \"") + path + u'"');
    return true;
}

void TrackCache::CopyEnded() {
    // A copy started since keeps its note.
    if (CopyState() != CopyRunning)
        host_.ShowCachingBusy(false);
}

bool TrackCache::CacheFile(const QString& key, bool wait) {
    const int row = db_.FindRecordByKey(key);
    if (row >= 0 && !IsCached(db_.Records(), row) && StartCopy(row, key, wait) && wait) {
        // A copy that ends within this first wait shows no waiting message.
        host_.WaitWithMessages(CopyWaitFirstMs);
        if (!WaitWhileCopying(CopyWaitStepMs, CopyWaitLimitMs,
                              QStringLiteral("Waiting for cache copy to complete ..."))) {
            WriteEventLog(QStringLiteral("Cache copy of \"") + job_.source + QStringLiteral("\" cancelled: it took too long"));
            // The thread looks at the flag only between blocks, so the copy may still be running
            // when this call returns false.
            flags_.cancel.store(true);
        }
        // A copy with wait leaves background_pending_ false, so RecordFinishedCacheCopy will pass
        // it over and it has to be recorded here.
        if (CopyState() == CopyIdle)
            AddTrackCacheStatus(key, job_.size);
    }
    // This tells the state of the copying, not whether the record has a copy: an unknown key gives
    // true while the state is idle, and an earlier failure gives false until another copy
    // completes.
    return CopyState() == CopyIdle;
}

void TrackCache::CacheFileWaiting(int record) {
    if (record >= 0 && record < db_.Records().Count())
        CacheFile(GetField(db_.Records().At(record), Field::DbKey), true);
}

bool TrackCache::ClearCacheSpace(qint64 bytes) {
    const std::optional<DriveInfo> drive = CurrentDriveTable().DriveOf(CacheFolder());
    // An unknown drive or one that is not ready counts as full, so the test below refuses the
    // copy.
    const qint64 free = drive && drive->ready ? drive->free_bytes : 0;
    const qint64 limit = settings_.Cache.CacheSize;
    // Only what can fit once older copies go is worth deleting them for.
    bool room = bytes + CacheCopyOverhead < limit && free >= bytes + CacheDriveReserve;
    // With a limit of 100000000, 70000000 used and a copy of 30000000, the sum is 100008192, so
    // the oldest copy goes. If that one had 20000000 bytes, CacheUsed falls to 49991808, the sum
    // is 80000000 and the loop ends. free is not read again, so the drive needs its reserve before
    // anything is deleted.
    while (room && CacheUsed + bytes + CacheCopyOverhead >= limit)
        room = DeleteOldestCacheFile();
    if (room)
        return true;
    WriteEventLog(QStringLiteral("Unable to clear %1 bytes of cache space on drive %2:")
                      .arg(bytes)
                      .arg(settings_.Cache.CacheDrive));
    WriteEventLog(QStringLiteral("Alloc size = %1 Used = %2 Disk free = %3").arg(limit).arg(CacheUsed).arg(free));
    return false;
}

bool TrackCache::DeleteOldestCacheFile() {
    // Dates compare as numbers: dates before 2010 have fewer digits.
    const LibraryRecords& records = db_.Records();
    int oldest = -1;
    qint64 oldest_date = std::numeric_limits<qint64>::max();
    for (int row = 0; row < records.Count(); ++row) {
        const QStringView date = FieldView(records.At(row), Field::CacheDt);
        if (date.isEmpty())
            continue;
        // A date that is not a number counts as 0 and so goes before the real dates; among equal
        // dates the first row wins.
        const qint64 value = ParseIntField(date).value_or(0);
        if (oldest < 0 || value < oldest_date) {
            oldest = row;
            oldest_date = value;
        }
    }
    if (oldest < 0)
        return false;
    const QString key = GetField(records.At(oldest), Field::DbKey);
    const QString copy = CacheFolder() + key;
    // If the file cannot be removed, the record keeps its fields and false ends the loop in
    // ClearCacheSpace, which would otherwise pick the same record again and again. An unusable key
    // or a missing file only has its fields emptied.
    if (UsableCopyName(key) && QFileInfo::exists(copy) && !RemoveCopy(copy))
        return false;
    RemTrackCacheStatus(key);
    return true;
}

void TrackCache::GetCacheUsed() {
    CacheUsed = db_.Records().SumOverLines(kCacheSumPart, [](const QString& line) -> qint64 {
        const QStringView size = FieldView(line, Field::CacheFs);
        // An empty size means no copy and adds nothing, while an unreadable or negative one still
        // adds the overhead. Sizes "5000000", "" and "-7" give 5008192 + 0 + 8192 = 5016384.
        return size.isEmpty() ? 0 : std::max<qint64>(0, ParseIntField(size).value_or(0)) + CacheCopyOverhead;
    });
}

bool TrackCache::DiscCacheFromDb() {
    LibraryRecords& records = db_.Records();
    for (int row = 0; row < records.Count(); ++row) {
        // CacheUsed is not lowered here; SyncCacheWithdb counts it anew once the fields are filled
        // again.
        db_.SetRecordField(row, QString(), Field::CacheDt);
        db_.SetRecordField(row, QString(), Field::CacheFs);
    }
    return true;
}

bool TrackCache::SyncCacheWithdb() {
    BusySlot busy;
    DiscCacheFromDb();
    ShowTempMessage(QStringLiteral("Disconnecting Database from Cache Contents"), 4, 0, MsgAlign::Centre, InfoMsg);
    ShowTempMessage(QStringLiteral("Synchronizing Database with Cache Contents"), TempMsgForever, 0, MsgAlign::Centre,
                    InfoMsg);
    bool any = false;
    QStringList unreferenced;
    QDirIterator files(CacheFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file = files.nextFileInfo();
        // Another user's file is none of this user's business, wherever it lies.
        if (!OwnedByUser(file.filePath()))
            continue;
        const int row = db_.FindRecordByKey(file.fileName());
        // OkToCache refuses tracks on a fixed disk, so a copy of one is as unneeded as a file
        // without a record.
        if (row < 0 || FieldView(db_.Records().At(row), Field::DrvType) == kFixedDisk) {
            unreferenced << file.filePath();
            continue;
        }
        // The file's own date is taken, not the current time, so the order in which copies are
        // deleted survives the rebuild.
        db_.SetRecordField(row, QString::number(PackFileDateTime(file.lastModified())), Field::CacheDt);
        db_.SetRecordField(row, QString::number(file.size()), Field::CacheFs);
        any = true;
    }
    if (!unreferenced.isEmpty()) {
        const QString text =
            unreferenced.size() == 1
                ? QStringLiteral("There is one file in the Cache which is not\rrequired or referenced in the "
                                 "Database.\r\rDo you want to delete it ?")
                : QStringLiteral("There are %1 files in the Cache which are\rnot required or referenced in the "
                                 "Database.\r\rDo you want to delete them ?")
                      .arg(unreferenced.size());
        if (dialog_.ShowMessageDialog(text, MsgAlign::Centre, DialogConfirm, ButtonYes | ButtonNo, NoDialogSlot,
                                      false) == DialogYes) {
            for (const QString& path : unreferenced)
                RemoveCopy(path);
        }
    }
    // The fields were set directly, past AddTrackCacheStatus, so the sum has to be taken from the
    // records.
    GetCacheUsed();
    ClearTempMessage();
    host_.ReloadViewAndPlayList();
    if (any)
        db_.State().SaveCountdown = SaveDelaySeconds;
    return any;
}

void TrackCache::ReportOnce(const QString& subject, const QString& text) {
    if (reported_.contains(subject))
        return;
    // Noted before the box opens, so a second failure of the same subject stays silent even while
    // the box is showing.
    reported_.insert(subject);
    WriteEventLog(text);
    dialog_.ShowMessageDialog(text, MsgAlign::Centre, DialogWarning, ButtonOk, NoDialogSlot, false);
}

bool TrackCache::RemoveCopy(const QString& path) {
    QFile file(path);
    if (file.remove())
        return true;
    ReportOnce(path, QStringLiteral("Cannot delete \"%1\" from the Cache: %2").arg(path, file.errorString()));
    return false;
}

void TrackCache::AddTrackCacheStatus(const QString& key, qint64 size) {
    const int row = db_.FindRecordByKey(key);
    if (row < 0)
        return;
    db_.SetRecordField(row, NowStamp(), Field::CacheDt);
    if (size == -1)
        return;
    // A size recorded before is replaced, not counted twice.
    const QStringView old = FieldView(db_.Records().At(row), Field::CacheFs);
    // old is a view into the record's line, so it is used before the size field in that line is
    // overwritten.
    if (!old.isEmpty())
        CacheUsed = std::max<qint64>(0, CacheUsed - ParseIntField(old).value_or(0) - CacheCopyOverhead);
    db_.SetRecordField(row, QString::number(size), Field::CacheFs);
    // Example: with 10000000 used, replacing a size of 4000000 by 5000000 first gives 5991808 and
    // then 11000000, so the overhead is counted once.
    CacheUsed += size + CacheCopyOverhead;
    host_.UpdateDisplayTrackStatus(key);
}

void TrackCache::RemTrackCacheStatus(const QString& key) {
    const int row = db_.FindRecordByKey(key);
    if (row < 0)
        return;
    db_.SetRecordField(row, QString(), Field::CacheDt);
    // Held in a string of its own, because the field is emptied before the size is subtracted.
    const QString size = GetField(db_.Records().At(row), Field::CacheFs);
    db_.SetRecordField(row, QString(), Field::CacheFs);
    if (!size.isEmpty())
        CacheUsed = std::max<qint64>(0, CacheUsed - ParseIntField(size).value_or(0) - CacheCopyOverhead);
    host_.UpdateDisplayTrackStatus(key);
}

void TrackCache::CheckPreCache(int record) {
    if (OkToCache(record) && !IsCached(db_.Records(), record)) {
        pre_cache_ = true;
        host_.SetCacheIdleCountdown(0);
    }
}

// An ended copy is not enough: after a failed or cancelled one, pre-caching rests until some other
// copy completes.
bool TrackCache::PreCacheAllowed() const { return pre_cache_ && CopyState() == CopyIdle; }

void TrackCache::CacheNextPlaylistTrack() {
    QString offline_label;
    bool offline_met = false;
    // An offline track does not hold up the online ones below it: the search goes on, and only the
    // first offline label is kept for the message. Each call starts one copy at most.
    for (const QString& key : host_.PlayListKeys()) {
        const int row = db_.FindRecordByKey(key);
        if (row < 0 || !OkToCache(row) || IsCached(db_.Records(), row))
            continue;
        host_.SetCacheIdleCountdown(0);
        const QString& line = db_.Records().At(row);
        if (FieldView(line, Field::Online) == QLatin1String("1")) {
            // A track that cannot be copied now (no room) would be tried again every
            // second; pre-caching rests until a line asks again.
            if (!StartCopy(row, key, false))
                pre_cache_ = false;
            return;
        }
        if (!offline_met) {
            offline_met = true;
            offline_label = GetField(line, Field::VolLabel);
        }
    }
    if (offline_met) {
        ShowTempMessage(QStringLiteral("Insert disk \"") + offline_label + QStringLiteral("\" for Pre-caching"), 10, 0,
                        MsgAlign::Centre, ActionMsg);
        // pre_cache_ stays set, so a later call searches again and finds the track if its disk is
        // in by then.
        host_.SetCacheIdleCountdown(15);
    } else {
        pre_cache_ = false;
    }
}

void TrackCache::RecordFinishedCacheCopy() {
    // Renewed on every call, before the early return, because a running background copy reads it
    // after each full block to choose between pausing and not.
    flags_.stopped_by_user.store(host_.StoppedByUser());
    if (!background_pending_ || CopyState() == CopyRunning)
        return;
    // Cleared for a failed or cancelled copy too, which is then dropped without being recorded.
    background_pending_ = false;
    if (CopyState() == CopyIdle)
        AddTrackCacheStatus(job_.key, job_.size);
}

void TrackCache::TouchCachedCopy(const QString& copy_path, const QString& key) {
    const quint32 now = PackFileDateTime(CurrentClock().Now());
    // The file gets the date as well as the record, since SyncCacheWithdb rebuilds the records'
    // dates from the files.
    SetFileAge(copy_path, now);
    AddTrackCacheStatus(key, -1);
}

void TrackCache::EndRunningCopy() {
    if (CopyState() != CopyRunning)
        return;
    flags_.cancel.store(true);
    // Only this wait has a limit; a thread that still runs after it is joined by the destructor.
    if (!WaitWhileCopying(PowerDownCopyWaitStepMs, PowerDownCopyWaitLimitMs, {}))
        WriteEventLog(QStringLiteral("Cache copy of \"") + job_.source + QStringLiteral("\" did not end in time"));
}
