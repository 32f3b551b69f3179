/*
 * Searches the enabled paths for music files, matches what it finds against the library's records
 * by key, and drops records whose files are gone or held twice. FindFiles drives a scan:
 * SearchPath fills the list of found lines, the list and the record table are both sorted by key,
 * and MatchFoundFiles updates known rows and appends new ones before the table gets its usual
 * order back. CleanUpVolume depends on an earlier FindFiles, which notes the volumes it walked to
 * the end and adds a changed file as a new record whose settings are then filled from the old one.
 * RecheckAlbumArtist works alone on one artist's rows.
 */
#include "library/MusicScan.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/MusicFileSearch.h"
#include "library/RecordFields.h"
#include "library/RecordKey.h"
#include "library/RecordLists.h"
#include "library/SearchPaths.h"
#include "library/TempMessages.h"
#include "platform/DriveTable.h"
#include "platform/Clock.h"
#include "platform/ShellLink.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>
#include <vector>
#include <sys/stat.h>

bool ScanRunning = false;

namespace {

// Compared with what GetVolumeName returns. WaitForDrive polls while it comes back, and
// RecheckAlbumArtist passes over rows whose drive gives it.
const QString NotReady = QStringLiteral("NR");
// The drive type as decimal text, because both MyGetDriveType and the DrvType field hold it in
// that form.
const QString FixedDrive = QString::number(int(DriveType::Fixed));
// Both marks go into the ViewMark field, so that the loops can go on using row numbers;
// RemoveMarkedRows takes the rows out afterwards. CleanUpVolume uses this one, RecheckAlbumArtist
// the next.
const QString RemovedMark = QStringLiteral("~R~");
const QString DeleteMark = QStringLiteral("d");


// Upper case of the letters a to z only, as names are compared throughout the library.
QString UpperAscii(const QString& text) {
    // Letters outside a to z keep their case: "Café" and "CAFé" come out equal, "CAFÉ" does not.
    QString upper = text;
    for (QChar& c : upper)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

// The characters that are "1" in either mask; the longer mask's length.
QString MergeMasks(const QString& a, const QString& b) {
    QString merged = a.size() >= b.size() ? a : b;
    const QString& other = a.size() >= b.size() ? b : a;
    // Only a "1" is carried over, so the rest of the longer mask stays as it was: "0101" and "1"
    // give "1101".
    for (qsizetype i = 0; i < other.size(); ++i)
        if (other[i] == QLatin1Char('1'))
            merged[i] = QLatin1Char('1');
    return merged;
}

// One look at a file, shared by the tests of its presence and its key.
struct FileFacts {
    bool present = false; // it can be looked at
    bool gone = false;    // surely gone: its name or a folder on its way is missing; a
                          // file that cannot be looked at (no access, an I/O error) is not
    quint32 modified = 0; // packed
};

// Follows links, so a link whose target is missing counts as gone. After any other failure both
// flags stay false, and callers must keep the record then, since nothing is known about the file.
FileFacts LookAtFile(const QString& path) {
    FileFacts facts;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        facts.gone = errno == ENOENT || errno == ENOTDIR;
        return facts;
    }
    facts.present = true;
    // Packed by the same function as the times from the folder walk, so a key made from this look
    // can be compared with one stored by a scan.
    facts.modified = PackFileTime(st.st_mtim.tv_sec);
    return facts;
}

// Whether the upper case of the path holds "/RECYCLED/", without making it.
bool InRecycledFolder(const QString& path) {
    static constexpr char16_t kFolder[] = u"/RECYCLED/";
    constexpr qsizetype kLength = 10;
    const char16_t* const text = reinterpret_cast<const char16_t*>(path.constData());
    // A match needs all ten characters including the closing slash, and the bound keeps text[i +
    // k] inside the path. "/mnt/recycled/a.mp3" matches at i = 4; "/mnt/recycled2/a.mp3" fails at
    // k = 9, where "2" stands in place of the slash.
    for (qsizetype i = 0; i + kLength <= path.size(); ++i) {
        if (text[i] != u'/')
            continue;
        qsizetype k = 1;
        while (k < kLength && QChar::toUpper(char32_t(text[i + k])) == char32_t(kFolder[k]))
            ++k;
        if (k == kLength)
            return true;
    }
    return false;
}

bool FileExists(const QString& path) {
    return QFileInfo::exists(path);
}

} // namespace

MusicScan::MusicScan(LibraryDatabase& db, ScanServices& services, ScanProgress& progress)
    : db_(db), services_(services), progress_(progress) {}

// The context only points to the scan's services and progress, so it must not outlive this object.
// The track artist mode is read once here and so stays the same for a whole run of
// MatchFoundFiles.
FormatRecContext MusicScan::RecContext(const TitleSources& sources) {
    FormatRecContext context;
    context.sources = sources;
    context.track_artist_mode = db_.State().TrackArtistMode;
    context.services = &services_;
    context.progress = &progress_;
    return context;
}

// Returns true once the drive has a volume name, false when the user presses Escape or the scan is
// aborted. A drive that is ready at the first look causes no message at all.
bool MusicScan::WaitForDrive(const QString& mount) {
    bool waited = false;
    while (services_.GetVolumeName(mount) == NotReady) {
        if (progress_.EscapePressed() || progress_.ScanAborted()) {
            // The message is cleared only if a round of waiting has shown it. DriveWaitEnded is
            // reported only when the drive became ready, not on this way out.
            if (waited)
                db_.StatusView().ShowTempMessage(QString(), 0, 0, MsgAlign::Centre, ActionMsg);
            return false;
        }
        db_.StatusView().ShowTempMessage(QLatin1String("Drive ") + mount + QLatin1String(": is not ready.\r") +
                            QLatin1String("Insert disk or press Escape."),
                        2, 0, MsgAlign::Centre, ActionMsg);
        progress_.WaitProcessingMessages(100);
        waited = true;
    }
    if (waited) {
        progress_.DriveWaitEnded();
        db_.StatusView().ShowTempMessage(QString(), 0, 0, MsgAlign::Centre, ActionMsg);
    }
    return true;
}

// Returns false only when the scan was stopped, which ends FindFiles' loop over the paths. A path
// that is merely skipped returns true so that the next one is still searched.
bool MusicScan::SearchPath(const QString& search_path, QStringList& found) {
    const QString mount = DriveOfPath(search_path);
    if (mount.isEmpty()) {
        WriteEventLog(QStringLiteral("Search path \"%1\" lies on no drive - skipped").arg(search_path));
        return true;
    }
    if (!WaitForDrive(mount))
        return true; // Escape skips this path; a stop is seen by the caller
    // Asked again after the wait, because the disk may only just have been inserted.
    const QString volume = services_.GetVolumeName(mount);
    const QString drive_type = services_.MyGetDriveType(mount);
    if (drive_type != FixedDrive) {
        // Records of another volume that was in this drive are offline now.
        LibraryRecords& records = db_.Records();
        // Only the Online field is emptied; the records stay. The later match sets it to "1" again
        // for each file that is found.
        for (int row = 0; row < records.Count(); ++row)
            if (PathIsOnDrive(records.GetField(row, Field::FileName), mount)
                && records.GetField(row, Field::VolLabel) != volume)
                db_.SetRecordField(row, QString(), Field::Online);
    }

    QString path = search_path;
    // The size test keeps a bare "/" whole: "/music//" becomes "/music", but "/" stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    Show(QLatin1String("Searching  \"") + path.toUpper() + QLatin1String("\"  for files"));

    const MusicFileSearchResult search = SearchMusicFiles(path, [this] { return progress_.ScanAborted(); });
    // One walk serves the four masks; a stop during it drops the path's files.
    if (search.stopped || progress_.ScanAborted())
        return false;

    // Room for every file at once: growing the table step by step hashes each path again.
    qsizetype file_count = found_looks_.size();
    for (const QStringList& files : search.files)
        file_count += files.size();
    found_looks_.reserve(file_count);
    for (int mask = 0; mask < MusicFileMaskCount; ++mask) {
        const QStringList& files = search.files[size_t(mask)];
        // Counts every file the walk returned, also those skipped below, so it can exceed the
        // number of found lines. FindFiles goes on as soon as it is above zero.
        result_.found += int(files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString& file = files[i];
            if (InRecycledFolder(file))
                continue;
            // Records are lines of TAB-separated fields, hence the test before any line is built;
            // the log gets the path with the breaks turned into blanks.
            if (HoldsFieldBreak(file)) {
                // No record can hold it: the path would break the line apart.
                WriteEventLog(QStringLiteral("File \"%1\" has a TAB, CR or LF in its path - skipped")
                                  .arg(FieldBreaksToBlanks(file)));
                continue;
            }
            const MusicFileLook& look = search.looks[size_t(mask)][i];
            if (look.error != 0) {
                // The walk's look follows links, so a dangling link fails just as a deleted file
                // does; only this second question to the file system tells them apart for the log.
                if (QFileInfo(file).isSymLink())
                    WriteEventLog(QStringLiteral("File \"%1\" is a link that points nowhere - skipped").arg(file));
                else
                    WriteEventLog(QStringLiteral("File \"%1\" vanished during the search - skipped").arg(file));
                continue;
            }
            // In a found line field 1 is the path, 2 the key, 3 the volume name and 4 the drive
            // type. FindFiles sorts by field 2 and MatchFoundFiles reads all four.
            found.append(FoundFileLine(file, MakeRecordKey(PackFileTime(look.modified), file), volume, drive_type));
            found_looks_.insert(file, look);
        }
    }
    // Noted only after the walk ran to its end. CleanUpVolume refuses volumes not listed here, so
    // a stopped or skipped path does not by itself open a volume's records to removal.
    if (!scanned_volumes_.contains(volume))
        scanned_volumes_.append(volume);
    return true;
}

void MusicScan::ReportDuplicates(const QStringList& duplicates) {
    Show(QStringLiteral("Duplicate files exist - check Event Log"), ActionMsg);
    WriteEventLog(QStringLiteral("Duplicate file(s) found with same name, date and timestamp :"));
    for (qsizetype i = 0; i < duplicates.size(); ++i) {
        const QString& line = duplicates[i];
        const QString path = GetField(line, 2);
        // Splits the path after its last slash: "/m/a/x.mp3" is logged as file "x.mp3" and path
        // "/m/a/".
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        WriteEventLog(QLatin1Char('\t') + GetField(line, 1) + QLatin1String("\tFile : ") + path.mid(slash + 1) +
                          QLatin1String("   --  Path : ") + path.left(slash + 1),
                      false);
        // A separator follows every second line, that is after i = 1, 3, 5, so the list is shown
        // in pairs.
        if (i % 2 == 1)
            WriteEventLog(QStringLiteral("\t-----------"), false);
    }
}

// Works in two passes: the first finds each file's row and gathers the files that will have to be
// read, the second does the reading and updating. The records must be in key order on entry,
// because rows are found by bisection. Sets aborted when the scan is stopped between two files.
void MusicScan::MatchFoundFiles(const QStringList& found, const TitleSources& sources, bool refresh_titles,
                                bool& aborted) {
    const FormatRecContext context = RecContext(sources);
    LibraryRecords& records = db_.Records();
    QStringList new_records;
    // The rows of the found files, and the files whose facts are read, in the order
    // they are read, so that they can be opened ahead.
    std::vector<int> rows;
    rows.reserve(size_t(found.size()));
    // New files discarded before and unchanged since: they are not read again.
    std::vector<bool> known_discards(size_t(found.size()), false);
    QStringList reads;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const RecordFieldScan found_fields(found[i], 2);
        rows.push_back(FindByField(records.Lines(), Field::DbKey, found_fields.Field(2).toString()));
        // A known file is read only to refresh its titles; otherwise the found line already holds
        // all that its record needs.
        if (rows.back() < 0 || refresh_titles) {
            QString path = found_fields.Field(1).toString();
            // The discarded files are remembered by path with the look taken then, and FindFiles
            // does not clear them, so they carry over to the next scan. A file whose time and size
            // are the same is not read again; any difference, or a failed look, has it read as
            // new.
            if (rows.back() < 0 && !discarded_.isEmpty()) {
                const auto known = discarded_.constFind(path);
                known_discards[size_t(i)] = known != discarded_.cend() && known->SameAs(found_looks_.value(path));
                if (known_discards[size_t(i)])
                    continue;
            }
            if (!IsShortcutFile(path))
                reads.append(std::move(path));
        }
    }
    services_.ReadFilesAhead(reads);
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QString& line = found[i];
        if (progress_.ScanAborted()) {
            aborted = true;
            // Leaves the loop rather than the method, so that the read-ahead call and the count
            // below still run.
            break;
        }
        const RecordFieldScan found_fields(line, 4);
        const int row = rows[size_t(i)];
        if (row < 0) {
            if (known_discards[size_t(i)]) {
                // The same lines as when it was read.
                const QString path = found_fields.Field(1).toString();
                LogFormatting(path);
                LogIgnored(path);
                ++result_.discarded;
                continue;
            }
            const QString record = FormatRec(line, context);
            const QString path = found_fields.Field(1).toString();
            if (!record.isEmpty()) {
                // The file was turned down before but gives a record now, so its old look must not
                // have it skipped later.
                discarded_.remove(path);
                new_records.append(record);
                continue;
            }
            ++result_.discarded;
            // A shortcut's look says nothing of the file it points to.
            const auto look = found_looks_.constFind(path);
            if (look != found_looks_.cend() && look->error == 0 && !IsShortcutFile(path))
                discarded_.insert(path, *look);
            continue;
        }
        // A known file found where it was: its fields already hold these values,
        // which one look at the record tells.
        const struct {
            // The match was made by key and not by path, so the stored path, volume or drive may
            // be out of date. The values are views into the found line, which stays untouched
            // while the record's fields are rewritten.
            int n;
            QStringView value;
        } updates[] = {{Field::FileName, found_fields.Field(1)},
                       {Field::VolLabel, found_fields.Field(3)},
                       {Field::DrvType, found_fields.Field(4)},
                       {Field::Exists, u"1"},
                       {Field::Online, u"1"}};
        const RecordFieldScan record_fields(records.At(row));
        const bool unchanged = std::all_of(std::begin(updates), std::end(updates), [&](const auto& update) {
            return record_fields.RawField(update.n) == update.value;
        });
        if (!unchanged) {
            for (const auto& update : updates)
                db_.SetRecordField(row, update.value.toString(), update.n);
        }
        if (refresh_titles) {
            const QString record = FormatRec(line, context);
            // An empty record means the file gave nothing usable this time; the stored titles are
            // then left as they are.
            if (!record.isEmpty())
                for (int n : {Field::AlbumArtist, Field::TrackArtist, Field::Album, Field::Track, Field::TrackNo,
                              Field::BitRate, Field::Vbr, Field::Id3Ver, Field::SampleRate, Field::Mode,
                              Field::PlayTime, Field::Genre})
                    db_.SetRecordField(row, GetField(record, n), n);
        }
    }
    services_.ReadFilesAhead({});
    // New records are held back until here, so an abort adds none of them. Updates already made to
    // known rows stay.
    result_.new_records = aborted ? 0 : int(new_records.size());
    if (result_.new_records > 0) {
        Show(QStringLiteral("Merging information for %1 new files into database").arg(result_.new_records));
        for (const QString& record : new_records)
            records.Append(record);
    }
}

// Returns true only if files were found and the scan was not aborted. When nothing is found, or
// the stop comes during the search, it returns before the database is opened or any row is sorted.
bool MusicScan::FindFiles(const QString& search_paths_file, const TitleSources& sources, bool refresh_titles) {
    // A line per file: written together rather than one by one.
    const EventLogBatch log_batch;
    result_ = {};
    scanned_volumes_.clear();
    found_looks_.clear();
    QStringList found;
    for (const QString& path : EnabledSearchPaths(search_paths_file)) {
        if (progress_.ScanAborted() || !SearchPath(path, found))
            break;
    }
    bool aborted = progress_.ScanAborted();
    if (aborted)
        result_.found = 0;
    if (result_.found == 0)
        return false;

    Show(QStringLiteral("Sorting files"));
    // Sorting by key brings files with equal keys together, and those come back as the duplicates
    // to report.
    const std::optional<QStringList> duplicates = SortByField(found, 2, true, true, true);
    aborted = progress_.ScanAborted();
    if (!aborted) {
        Show(QStringLiteral("Checking for duplicate files"));
        if (duplicates)
            ReportDuplicates(*duplicates);
    }

    // Must come before the records are sorted and matched, since the callback may be what loads
    // them.
    if (open_database_)
        open_database_();
    LibraryRecords& records = db_.Records();
    if (!records.IsEmpty()) {
        // Key order, so that each found file is matched by bisection; the final
        // sort restores the table's order and the key index.
        Show(QStringLiteral("Sorting database by key field"));
        SortByField(records.Lines(), 10, true, false, false);
    }

    // An abort does not return here: the records may now be in key order, so the final sort below
    // still has to run. With the list empty the match changes nothing.
    if (aborted)
        found.clear();
    Show(QStringLiteral("Checking for new files"));
    MatchFoundFiles(found, sources, refresh_titles, aborted);

    db_.State().SortRequested = true;
    Show(QStringLiteral("Sorting database by Artist/Album/Track"));
    db_.SortDatabase();
    db_.State().DatabaseOpen = true;
    WriteEventLog(QStringLiteral("Files scanned but discarded = %1").arg(result_.discarded));
    if (result_.new_records > 0 && new_records_added_)
        new_records_added_();
    // The count is also what the caller sees as failure: an aborted scan returns false even if
    // some known rows were updated.
    if (aborted)
        result_.found = 0;
    return result_.found > 0;
}

// The row from the index is believed only if it is in range and still holds the key; anything else
// counts as not found. Callers change keys while they loop over the rows, so the index alone would
// not be enough.
int MusicScan::RowOfKey(const QString& key) const {
    const int row = db_.FindRecordByKey(key);
    if (row < 0 || row >= db_.Records().Count() || db_.Records().GetField(row, Field::DbKey) != key)
        return -1;
    return row;
}

void MusicScan::CopyRecordField(int from, int to, int n) {
    db_.SetRecordField(to, db_.Records().GetField(from, n), n);
}

// A union, so the target row loses no category of its own when it takes over another row's
// settings.
void MusicScan::MergeCategoryMasks(int from, int to) {
    const LibraryRecords& records = db_.Records();
    db_.SetRecordField(to,
                       MergeMasks(records.GetField(from, Field::Categories), records.GetField(to, Field::Categories)),
                       Field::Categories);
}

// Carries the user's settings from one row to another. With refresh_names the target keeps its own
// artist, album and track names, which is how newly read names survive the copy.
void MusicScan::CopyTrackSettings(int from, int to, bool refresh_names) {
    if (!refresh_names)
        for (int n : {Field::AlbumArtist, Field::TrackArtist, Field::Album, Field::Track})
            CopyRecordField(from, to, n);
    for (int n :
         {Field::Comment, Field::LibraryViews, Field::Volume,    Field::Pitch,     Field::Eq1,     Field::Eq2,
          Field::Eq3,     Field::Eq4,          Field::Eq5,       Field::Eq6,       Field::Eq7,     Field::Eq8,
          Field::Eq9,     Field::Eq10,         Field::StartTime, Field::FadeInDur, Field::EndTime, Field::FadeOutDur,
          Field::Tempo,   Field::Loud,         Field::NtStat,    Field::Year})
        CopyRecordField(from, to, n);
    MergeCategoryMasks(from, to);
}

void MusicScan::MarkRecordRemoved(int row) { db_.SetRecordField(row, RemovedMark, Field::ViewMark); }

void MusicScan::RemoveMarkedRows(const QString& mark, int first, int last) {
    QStringList& lines = db_.Records().Lines();
    // Runs from the end, because removing a row moves up those after it: with row 5 gone, old row
    // 6 is row 5, but it has been checked already. With an empty table last is -1 and the loop
    // does not start.
    for (int row = last; row >= first; --row)
        if (GetField(lines[row], Field::ViewMark) == mark)
            lines.removeAt(row);
}

// Returns whether any record was changed or removed. A volume that was not walked in the last
// scan, or is not mounted now, keeps all its records, since a missing file would prove nothing
// there.
bool MusicScan::CleanUpVolume(const QString& volume, bool refresh_names) {
    const EventLogBatch log_batch;
    // A volume that moved to another drive gets its paths moved before any
    // file of it is looked for.
    services_.UpdateDBVolumeStatus();
    if (!scanned_volumes_.contains(volume)) {
        WriteEventLog(QStringLiteral("Volume %1 was not searched - its records are kept").arg(volume));
        return false;
    }
    QStringList mounts;
    // More than one drive can carry the same volume name, so all mount points are gathered.
    for (const DriveInfo& drive : CurrentDriveTable().Drives())
        if (drive.ready && services_.GetVolumeName(drive.mount_point) == volume)
            mounts.append(drive.mount_point);
    if (mounts.isEmpty()) {
        WriteEventLog(QStringLiteral("Volume %1 is not mounted - its records are kept").arg(volume));
        return false;
    }

    BusySlot busy;
    LibraryRecords& records = db_.Records();
    bool changed = false;
    for (int row = 0; row < records.Count(); ++row) {
        if (records.GetField(row, Field::VolLabel) != volume)
            continue;
        const QString path = records.GetField(row, Field::FileName);
        // The volume name fits, but the path lies on none of its mounted drives, so a failed look
        // would not show that the file is gone.
        if (DriveOfPath(path, mounts).isEmpty())
            continue;
        const FileFacts facts = LookAtFile(path);
        if (facts.gone) {
            MarkRecordRemoved(row);
            changed = true;
            continue;
        }
        if (!facts.present) {
            WriteEventLog(QStringLiteral("File \"%1\" cannot be looked at - its record is kept").arg(path));
            continue;
        }
        const QString key = MakeRecordKey(facts.modified, path);
        // The key is made from the file's time and path, so an equal key means the file has not
        // been rewritten since its record was made.
        if (key == records.GetField(row, Field::DbKey))
            continue;
        // The file has changed. If no other row has the new key, this row takes it and the file's
        // details are read again; a failed read leaves the old details but keeps the new key.
        const int other = RowOfKey(key);
        if (other < 0 || other == row) {
            db_.SetRecordField(row, key, Field::DbKey);
            TMyMpegInfo info;
            if (services_.ReadFileInfo(path, info)) {
                db_.SetRecordField(row, info.PlayTime, Field::PlayTime);
                db_.SetRecordField(row, info.Year, Field::Year);
                db_.SetRecordField(row, info.Genre, Field::Genre);
                db_.SetRecordField(row, info.TrackNo, Field::TrackNo);
            }
        } else {
            // A row with the same path is the record the scan added for the changed file, so it
            // inherits the settings of this older row. A row with another path is left untouched;
            // in both cases this row goes.
            if (records.GetField(other, Field::FileName) == path)
                CopyTrackSettings(row, other, refresh_names);
            MarkRecordRemoved(row);
        }
        changed = true;
    }
    if (changed) {
        RemoveMarkedRows(RemovedMark, 0, records.Count() - 1);
        db_.State().SortRequested = true;
        db_.SortDatabase();
    }
    return changed;
}

// Tidies the rows of one album artist: one spelling for all, current keys, and a single row for
// each track. Returns whether anything changed, and false if no row has the name.
bool MusicScan::RecheckAlbumArtist(const QString& album_artist) {
    LibraryRecords& records = db_.Records();
    const QString wanted = UpperAscii(album_artist);
    int start = -1;
    for (int row = 0; row < records.Count() && start < 0; ++row)
        if (UpperAscii(records.GetField(row, Field::AlbumArtist)) == wanted)
            start = row;
    if (start < 0)
        return false;
    BusySlot busy;
    // The group's rows from the sort's ranges; the rows of the name around the
    // first one when the ranges are stale.
    int first = int(ParseIntField(records.GetField(start, Field::ArtFi)).value_or(-1));
    int last = int(ParseIntField(records.GetField(start, Field::ArtLi)).value_or(-1));
    // The stored range is used only if it begins at the row just found and ends inside the table.
    // With start 4, a stored 4 to 9 is taken; 2 to 9 is not, and the rows with the name that
    // follow row 4 without a gap are used.
    if (first != start || last < first || last >= records.Count()) {
        first = start;
        last = start;
        while (last + 1 < records.Count() && UpperAscii(records.GetField(last + 1, Field::AlbumArtist)) == wanted)
            ++last;
    }

    bool changed = false;
    // The group's first row sets the spelling, so names that differ only in the case of a to z
    // become identical.
    const QString spelling = records.GetField(first, Field::AlbumArtist);
    for (int row = first + 1; row <= last; ++row)
        changed |= db_.SetRecordField(row, spelling, Field::AlbumArtist);

    auto readable = [&](int row) {
        return services_.GetVolumeName(DriveOfPath(records.GetField(row, Field::FileName))) != NotReady;
    };
    for (int row = first; row <= last; ++row) {
        // There is no waiting for a drive here: rows on one that is not ready keep their key and
        // are not taken for gone.
        if (!readable(row))
            continue;
        const QString path = records.GetField(row, Field::FileName);
        const FileFacts facts = LookAtFile(path);
        if (facts.gone) {
            changed |= db_.SetRecordField(row, DeleteMark, Field::ViewMark);
            continue;
        }
        if (!facts.present)
            continue;
        const QString key = MakeRecordKey(facts.modified, path);
        if (key == records.GetField(row, Field::DbKey))
            continue;
        // Unlike CleanUpVolume this copies no settings and reads no details: the row takes the new
        // key if it is free, and is marked for removal if another row has it.
        const int other = RowOfKey(key);
        if (other < 0 || other == row)
            changed |= db_.SetRecordField(row, key, Field::DbKey);
        else
            changed |= db_.SetRecordField(row, DeleteMark, Field::ViewMark);
    }

    // The fields are joined with a TAB, which no field can contain, so different values cannot run
    // together into the same text.
    auto identity = [&](int row) {
        return UpperAscii(records.GetField(row, Field::AlbumArtist) + QLatin1Char('\t')
                          + records.GetField(row, Field::Album) + QLatin1Char('\t')
                          + records.GetField(row, Field::TrackNo) + QLatin1Char('\t')
                          + records.GetField(row, Field::Track));
    };
    auto score = [&](int row) {
        if (records.GetField(row, Field::ViewMark) == DeleteMark)
            return 0;
        // One point for a file that can be reached and one for a fixed drive, so a reachable file
        // on a fixed disk scores 2 and one on a removable disk 1. A row already marked scores 0.
        return int(readable(row) && FileExists(records.GetField(row, Field::FileName)))
               + int(records.GetField(row, Field::DrvType) == FixedDrive);
    };
    // Each row is compared with the copy kept so far of its run of equal rows,
    // so three copies leave one.
    int kept = first;
    for (int row = first + 1; row <= last; ++row) {
        // Only neighbouring rows are compared, so this relies on the table's order to bring equal
        // tracks together.
        if (identity(row) != identity(kept)) {
            kept = row;
            continue;
        }
        // Both rows get the merged masks before one is chosen, so whichever stays has the views
        // and categories of both, and a third copy adds to that.
        for (int n : {Field::LibraryViews, Field::Categories}) {
            const QString merged = MergeMasks(records.GetField(kept, n), records.GetField(row, n));
            changed |= db_.SetRecordField(kept, merged, n);
            changed |= db_.SetRecordField(row, merged, n);
        }
        // The later row must score strictly higher to take over. With scores 1, 2, 2 the second
        // row replaces the first, and the third is marked.
        if (score(row) > score(kept)) {
            changed |= db_.SetRecordField(kept, DeleteMark, Field::ViewMark);
            kept = row;
        } else {
            changed |= db_.SetRecordField(row, DeleteMark, Field::ViewMark);
        }
    }

    if (changed) {
        // No row has been removed or moved until now, so first and last still bound the group. The
        // view is reloaded only after the sort, when the rows have their final places.
        RemoveMarkedRows(DeleteMark, first, last);
        db_.State().SortRequested = true;
        db_.SortDatabase();
        if (reload_view_)
            reload_view_();
    }
    return changed;
}
