#pragma once
// The play list: the queue of library records the player works through, its
// lines, the adding and removing rules with the line limit, the line refresh,
// sequence numbers, statistics and status LED, and the restart list that keeps
// the play list from one Stop to the next Play. A plain model; the window
// shows it and reads the panel texts from it. User-interface thread only.
#include <QList>
#include "library/Rgb.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <random>

class LibraryDatabase;

// At most this many lines.
inline constexpr int PlayListLimit = 20000;
inline constexpr char RestartPlayListName[] = "Restart Playlist.vrl";

// State image of a line.
inline constexpr int NotPlayedState = -1;
inline constexpr int PlayedState = 1;
inline constexpr int PlayingState = 2;

// Availability icons of a line.
inline constexpr int FixedDriveIcon = 8;
inline constexpr int OnlineIcon = 35;
inline constexpr int OnlineCachedIcon = 36;
inline constexpr int CachedOnlyIcon = 37;
inline constexpr int OfflineIcon = 26;

// Status LED colours (the stored form is the Windows 0x00BBGGRR value named beside each).
inline constexpr Rgb PLLedEmpty = MakeRgb(0x80, 0x80, 0x80);      // 0x808080
inline constexpr Rgb PLLedAllLocal = MakeRgb(0x00, 0x80, 0xFF);   // 0xFF8000
inline constexpr Rgb PLLedAvailable = MakeRgb(0x30, 0xCF, 0x8B);  // 0x8BCF30
inline constexpr Rgb PLLedSomeOffline = MakeRgb(0xC6, 0x80, 0xFF);  // 0xFF80C6
inline constexpr Rgb PLLedAllOffline = MakeRgb(0xE7, 0x64, 0x03);   // 0x0364E7

// One line of the play list; the texts are the list's sub-items 0 to 5.
struct PlayListEntry {
    QString seq_no;  // 1-based, decimal
    QString artist;
    QString album;
    QString title;
    QString time;    // "~" in front for a trimmed track
    QString key;     // record field 10
    int image = -1;  // availability icon; -1 none
    int state = NotPlayedState;
};

// What the play list needs to know of a record from the library views, the
// volumes and the track cache, which own these rules. Rows are valid rows of
// the record table.
class PlayListTracks {
public:
    virtual ~PlayListTracks() = default;
    // The list artist (GetArtist kind 0).
    virtual QString Artist(int row) const = 0;
    // Two-digit track number, two blanks and the title.
    virtual QString TrackNoAndTitle(int row) const = 0;
    // Played length in ms, negative when the track is trimmed (GetTrimmedTime).
    virtual qint64 TrimmedTime(int row) const = 0;
    // TrackAvailabilityStatus: 0 offline, 1 fixed drive, 2 online, 3 online and cached, 4 cached only.
    virtual int AvailabilityStatus(int row) const = 0;
    // Requests pre-caching when caching is on and the record may be cached but is not.
    virtual void CheckPreCache(int row) = 0;
};

// The player switches and actions the play list and the next-track choice call.
class PlayListPlayer {
public:
    virtual ~PlayListPlayer() = default;
    virtual bool RepeatOn() const = 0;
    virtual bool ShuffleOn() const = 0;
    virtual void RepeatBtnClick() = 0;
    virtual void ShuffleBtnClick() = 0;
    virtual void StopPlayingCurrentTrack() = 0;
    // Cross-fading is switched on; StartXFade hands over to the other deck.
    virtual bool CrossFadeOn() const = 0;
    virtual void StartXFade() = 0;
    // Key of the track loaded on the current deck; empty when none.
    virtual QString LoadedTrackKey() const = 0;
    // Shows a record's titles on the player's marquees (-1 clears them).
    virtual void LoadPlayerTitles(int record) = 0;
};

class PlayList {
public:
    // db, tracks and player must outlive the play list; the restart list is
    // kept in user_folder.
    PlayList(LibraryDatabase& db, PlayListTracks& tracks, PlayListPlayer& player,
             QString user_folder);

    // Shared play-list state.
    int CurrentEntry = -1;
    int PendingEntry = -1;
    bool EndOfPlayList = true;
    bool ResetCurrentEntry = true;
    bool AppendMode = true;
    bool RestoreAllowed = true;
    // Whether the album column is shown (width above 0): titles then carry the track number.
    bool AlbumColumnShown = true;
    // The lines stand in sequence-number order (no header sort since the last one).
    bool PlayListInSeqOrder = true;
    // Lines were inserted or deleted since the statistics last read it.
    bool PlayListChanged = false;

    const QList<PlayListEntry>& Entries() const { return lines_; }
    int Count() const { return int(lines_.size()); }

    // Panel texts and LED as last computed.
    qint64 TotalTimeSecs() const { return total_secs_; }
    const QString& TotalTimeText() const { return total_time_text_; }  // PLTotalTimePnl
    const QString& TrackCountText() const { return track_count_text_; }  // PLTotalTracksPnl
    const QString& ShortMessageText() const { return short_msg_text_; }  // ShortMsgPLPnl
    Rgb StatusLED() const { return led_; }

    // Change notices for a view, sent once a change (and any change it is part
    // of) is done: lines_changed when lines came, went or moved, line_changed
    // when only the texts or marks of lines first..last changed.
    void SetChangeHandlers(std::function<void()> lines_changed,
                           std::function<void(int first, int last)> line_changed);
    // What a view does with its selection, sent after the change notices:
    // show_line scrolls to a line and selects it, clear_selection selects none.
    void SetSelectionHandlers(std::function<void(int line)> show_line,
                              std::function<void()> clear_selection);

    // The random fill draws from this generator; seeded from the clock at each
    // fill unless a seed was fixed here.
    void FixRandomSeed(quint32 seed);

    // Adds the in-view records of rows first..last; count is the caller's
    // wish (1 one record, 0 a whole view, 100 a drop). Returns the lines added.
    int AddItemsToPlayList(const QString& name, int first, int last, int count);
    // Appends a bare line for a record (key only); the caller refreshes it. Returns 1.
    int AddItemToPlayList(int row);
    // For each in-view record of the range, the last line with its key goes.
    void RemoveItemsFromPlayList(const QString& name, int first, int last);

    int TrackStatusToIcon(int row) const;
    void RefreshPlayListLine(int line);
    void RefreshPlayListDisplay();
    void RefreshPlayListOnlineStatus();
    Rgb SetPLStatusLED();
    // Writes sequence numbers from line first, count lines (-1: to the end).
    void InsertPlayListNumbers(int first, int count);
    void GetPlayListStats();
    void DisplayTotalPlayListTime();
    // First line at or after start whose key equals key exactly; -1 when none.
    int LocateItemInPlayList(int start, const QString& key) const;
    // A renamed track's new record key on every line of the old one.
    void ReplaceKey(const QString& old_key, const QString& new_key);
    // Orders the lines by sequence number (stable).
    void SortBySeqNo();
    // Stable sort of the lines; the current line and the lines of follow keep
    // their place in it. Returns follow's new indexes.
    QList<int> SortLines(const std::function<bool(const PlayListEntry&, const PlayListEntry&)>& less,
                         QList<int> follow = {});
    // Moves the selected lines (at least one) to target: a line index, or, when
    // target_is_index is false, the place of the line now at target. The lines
    // are first put in sequence order; they keep their order among themselves
    // and the current line follows its line. Returns the moved lines' new indexes.
    QList<int> MovePlayListLines(QList<int> selected, int target, bool target_is_index);

    // Deletes the selected lines; returns the line to select afterwards, -1 when none remain
    // or nothing was selected.
    int DeleteTrackBtnClick(QList<int> selected);
    // Empties the list (nothing else).
    void ClearPlayList();
    void ClearPlayListBtnClick();
    void NoDupsButtonClick();
    // Moves the selection one place up (not above line 0) or down, through
    // MovePlayListLines; returns the new selection (unchanged at either end).
    QList<int> PromoteLines(const QList<int>& selected);
    QList<int> DemoteLines(const QList<int>& selected);
    void TogglePlayedStatus(int line);
    // Sets a line's state image (the player marks the playing line).
    void SetState(int line, int state);
    // Asks the view to scroll to the line and select it (the line now playing).
    // The last of ShowLine and ClearSelection within one change wins.
    void ShowLine(int line);
    // Asks the view to select no line.
    void ClearSelection();
    void ResetPlayList();

    QString RestartPlayListPath() const;
    // Writes the restart list; nothing when the play list is empty. Throws FileError.
    void SaveCurrentPlayList();
    // Appends the lines of a play-list file; returns the lines added (0 for a missing
    // or unreadable file).
    int LoadPlayList(const QString& path);
    // Restores the restart list into an emptied play list; false when there is none.
    bool ResumePlaying();

private:
    // Holds the change notices until the outermost hold ends.
    class Hold {
    public:
        explicit Hold(PlayList& list) : list_(list) {
            if (list_.hold_++ == 0) list_.count_at_hold_ = list_.Count();
        }
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        PlayList& list_;
    };
    void MarkLines() { lines_moved_ = true; }
    void MarkLine(int line);

    bool InView(int row) const;
    void AppendLine(const QString& key, int state);
    void ShowMessage(const QString& text, int seconds);

    LibraryDatabase& db_;
    PlayListTracks& tracks_;
    PlayListPlayer& player_;
    QString user_folder_;
    QList<PlayListEntry> lines_;
    qint64 total_secs_ = 0;
    QString total_time_text_;
    QString track_count_text_;
    QString short_msg_text_;
    Rgb led_ = PLLedEmpty;
    std::mt19937 random_;
    bool seed_fixed_ = false;
    std::function<void()> lines_changed_;
    std::function<void(int first, int last)> line_changed_;
    std::function<void(int line)> show_line_;
    std::function<void()> clear_selection_;
    // Line for show_line_, NoSelectionRequest or SelectNoneRequest.
    static constexpr int NoSelectionRequest = -2;
    static constexpr int SelectNoneRequest = -1;
    int selection_request_ = NoSelectionRequest;
    int hold_ = 0;
    int count_at_hold_ = 0;
    bool lines_moved_ = false;
    int changed_first_ = -1;
    int changed_last_ = -1;
};
