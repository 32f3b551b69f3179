#pragma once
// The music file scan: finds the music files of the ticked search paths, makes
// a record for each new one, refreshes the location of the known ones, and
// afterwards reconciles each searched volume with the files present on it. The
// CD copy uses the album-artist re-check. User-interface thread only; the scan
// processes window messages through ScanProgress between its steps.
#include "library/FormatRec.h"
#include "library/LibraryDatabase.h"
#include "library/MusicFileSearch.h"
#include "library/ScanHost.h"
#include "library/TitleSources.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// A library scan is running: both program timers skip their work.
extern bool ScanRunning;

// Sets ScanRunning for its lifetime and clears it on every way out.
class ScanRunningMark {
public:
    ScanRunningMark() { ScanRunning = true; }
    ~ScanRunningMark() { ScanRunning = false; }
    ScanRunningMark(const ScanRunningMark&) = delete;
    ScanRunningMark& operator=(const ScanRunningMark&) = delete;
};

struct ScanResult {
    // Music files found in the searched paths (0 when the scan was stopped).
    int found = 0;
    // Records added to the library.
    int new_records = 0;
    // Found files that could not be read as music.
    int discarded = 0;
};

class MusicScan {
public:
    // All three must outlive the scan.
    MusicScan(LibraryDatabase& db, ScanServices& services, ScanProgress& progress);

    // Opens the database when it is not open yet (before the found files are matched).
    void SetOpenDatabase(std::function<void()> open) { open_database_ = std::move(open); }
    // New records were added: view 0 becomes the current view, the view bar starts
    // at it, and the view is loaded.
    void SetNewRecordsAdded(std::function<void()> hook) { new_records_added_ = std::move(hook); }
    // The album-artist re-check changed records: the view is reloaded.
    void SetReloadView(std::function<void()> hook) { reload_view_ = std::move(hook); }

    // Scans the ticked paths of the search-paths file (SearchPaths.h) with the
    // title sources; with refresh_titles, known files also get their artists and
    // titles built again. True when music files were found and the scan was not
    // stopped. Stopping keeps the database as it was, but for the offline marks
    // already made and the locations of files already matched.
    bool FindFiles(const QString& search_paths_file, const TitleSources& sources, bool refresh_titles);
    const ScanResult& LastResult() const { return result_; }
    // The volumes whose paths the last FindFiles searched to their end.
    const QStringList& ScannedVolumes() const { return scanned_volumes_; }

    // Reconciles the records of a volume with its files: a record whose file is
    // gone is removed, a changed file's record gets its new key, or hands its
    // settings to the record the scan made for it. The volumes' online state and
    // paths are brought up to date first, and only a volume that the last
    // FindFiles searched and that is mounted now is cleaned, and of it only the
    // records whose paths lie on a drive holding it. A file that cannot be
    // looked at (in a folder without access) keeps its record. True when
    // records changed.
    bool CleanUpVolume(const QString& volume, bool refresh_names);

    // Re-checks the records of one album artist (after a CD copy): one spelling
    // of the name, new keys of changed files, and of two records with the same
    // album artist, album, track number and title the better one kept (file
    // available, on a fixed disk) with the views and categories of both.
    // True when records changed.
    bool RecheckAlbumArtist(const QString& album_artist);

    // The reconciliation steps, on rows of the table.
    void CopyRecordField(int from, int to, int n);
    void MergeCategoryMasks(int from, int to);
    // Fields 1, 16, 2 and 4 (unless refresh_names), then 33, 11, 26, 35, 37-46,
    // 22, 24, 23, 25, 13, 14, 30 and 31, then the categories merged.
    void CopyTrackSettings(int from, int to, bool refresh_names);
    void MarkRecordRemoved(int row);

    // Processes window messages, then whether the user stopped the search.
    bool ScanAborted() { return progress_.ScanAborted(); }

private:
    // Searches one path into found; false when the scan was stopped meanwhile.
    bool SearchPath(const QString& path, QStringList& found);
    // Waits while the drive at mount is not ready; false when Escape or Stop ended the wait.
    bool WaitForDrive(const QString& mount);
    void ReportDuplicates(const QStringList& duplicates);
    void MatchFoundFiles(const QStringList& found, const TitleSources& sources, bool refresh_titles,
                         bool& aborted);
    // Row holding key (the key index, checked against the row); -1 when none.
    int RowOfKey(const QString& key) const;
    // Removes every row whose field 17 is mark, within first..last.
    void RemoveMarkedRows(const QString& mark, int first, int last);
    FormatRecContext RecContext(const TitleSources& sources);
    // A temporary message, centred, kept until replaced.
    void Show(const QString& text, Rgb colour = InfoMsg) {
        db_.StatusView().ShowTempMessage(text, TempMsgForever, 0, MsgAlign::Centre, colour);
    }

    LibraryDatabase& db_;
    ScanServices& services_;
    ScanProgress& progress_;
    std::function<void()> open_database_;
    std::function<void()> new_records_added_;
    std::function<void()> reload_view_;
    ScanResult result_;
    QStringList scanned_volumes_;
    // The looks of this scan's found files, by path.
    QHash<QString, MusicFileLook> found_looks_;
    // Files (no shortcuts) that gave no record, by path, with the look they had then:
    // as long as they look the same, later scans of the run count them as discarded
    // again without reading them.
    QHash<QString, MusicFileLook> discarded_;
};
