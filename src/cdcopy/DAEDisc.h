#pragma once
// The disc side of the CD copy window without its widgets: the chosen drive and its reader,
// the disc shown with its titles, the title file, the speed lists, the drive polling and the
// title edits. The window shows this state and calls it; this object tells the window
// through DAEDiscView. User-interface thread only.
#include "cdcopy/DiscTitles.h"
#include "platform/CdReader.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IniFile;

inline constexpr int MaxCdDrives = 20;

// What the disc side asks of the window. Every method is answered by the window.
class DAEDiscView {
public:
    virtual ~DAEDiscView() = default;
    // Status panel 0 ("CD Inserted") or 1 (the short messages).
    virtual void SetStatusText(int panel, const QString& text) = 0;
    // The artist, album, year, genre or the rows changed.
    virtual void ShowTitles() = 0;
    // A disc was read: the "Tracks to Copy" page shows unless the "Introduction" does.
    virtual void ShowTracksPage() = 0;
    virtual void RecomputeChecklist() = 0;
    virtual void DisplayDAEMessage(const QString& text) = 0;
};

struct DAEDiscSetup {
    QStringList drives;            // device paths or ".cue" images, at most MaxCdDrives used
    QString title_file;            // the "CDPlayer.ini" path
    QStringList genres;            // the genre box's names
    std::function<int()> current_year;
};

class DAEDisc {
public:
    DAEDisc(DAEDiscView& view, DAEDiscSetup setup);
    ~DAEDisc();
    DAEDisc(const DAEDisc&) = delete;
    DAEDisc& operator=(const DAEDisc&) = delete;

    const QStringList& Drives() const { return drives_; }
    // "<", the device, ":>", two blanks and the drive's name, for each drive.
    QStringList DriveLines() const;

    // DevComboChange's device part: the old device closed, drive index opened (errors
    // ignored: no reader then).
    void OpenDrive(int index);
    void CloseDrive();
    int DriveIndex() const { return drive_index_; }
    CdReader* Reader() { return reader_ ? &*reader_ : nullptr; }
    bool DriveReady() const;

    // The drive's speed list, detected once per window (check_speeds: try the drive's speeds).
    const std::vector<CdSpeed>& Speeds(bool check_speeds);
    bool SpeedsKnown() const;

    // DisplayTOC: the title file put aside when too large, edited titles saved, the list
    // emptied and, with a disc in the drive, filled from its table (read again on reread)
    // and the stored titles.
    void DisplayTOC(bool reread);
    // One tick of PollDriveTimer.
    void PollDriveTimerTimer();
    // "Read CD Index": save, reopen, DisplayTOC(true).
    void ReadCDIndex();
    // "Eject / Load CD".
    void EjectOrLoad();

    // SaveCDInfo and GetCDInfo on the disc's section of the title file.
    void SaveCDInfo();
    void GetCDInfo();

    const DiscTitles& Titles() const { return titles_; }
    const std::optional<CdToc>& Toc() const { return toc_; }
    bool TitlesEdited() const { return titles_edited_; }
    qint64 CurrentDiscId() const { return current_disc_id_; }
    const QString& DiscSection() const { return disc_section_; }
    bool CDTextRead() const { return cd_text_read_; }
    void SetUseCDText(bool on) { use_cd_text_ = on; }
    bool UseCDText() const { return use_cd_text_; }
    const QString& TitleFile() const { return title_path_; }

    // Edits from the page: each marks the titles edited.
    void SetArtist(const QString& text);
    void SetAlbum(const QString& text);
    void SetYear(int year);
    void SetGenre(const QString& genre);
    void SetRowTitle(int row, const QString& text);
    void SetRowArtist(int row, const QString& text);
    // Titles changed elsewhere (an internet lookup) count as edited.
    void SetTitlesEdited() { MarkEdited(); }
    // The operation on the title and track artist of every selected row.
    void ApplyToSelectedRows(TextOperation operation);
    // Ticks and selection change no titles.
    void SetRowTicked(int row, bool on);
    void SetAllTicked(bool on);
    void SetRowSelected(int row, bool on);
    void SetAllSelected(bool on);

private:
    void MarkEdited();
    // False when there is no such row.
    template <typename Value>
    bool SetRowField(int row, Value CopyRow::*field, const Value& value);
    void ClearTitles();

    DAEDiscView& view_;
    QStringList drives_;
    QStringList drive_names_;
    QString title_path_;
    std::unique_ptr<IniFile> title_file_;
    QStringList genres_;
    std::function<int()> current_year_;
    std::array<std::vector<CdSpeed>, MaxCdDrives> speed_lists_;
    int drive_index_ = -1;
    std::optional<CdReader> reader_;
    std::optional<CdToc> toc_;  // as last read; empty after a failed read
    DiscTitles titles_;
    bool titles_edited_ = false;
    qint64 current_disc_id_ = -1;
    QString disc_section_;
    bool use_cd_text_ = false;
    bool cd_text_read_ = false;
    std::optional<CdText> cd_text_;
    bool last_action_eject_ = true;
};
