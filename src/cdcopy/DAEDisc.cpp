/*
 * Follows the disc in the chosen drive and keeps one set of titles for it, which the view is told
 * to show again when they are reloaded or cleared. The poll notices a disc arriving or leaving and
 * calls DisplayTOC, which builds the rows from the table of contents and then lays the stored
 * titles over them. Edits only set a mark; they reach the title file when SaveCDInfo runs. That
 * save has to come before the rows or the section name change, because it writes the current
 * titles under the current section.
 */
#include "cdcopy/DAEDisc.h"

#include "cdcopy/DiscId.h"
#include "library/TextHelpers.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"

DAEDisc::DAEDisc(DAEDiscView& view, DAEDiscSetup setup)
    : view_(view), drives_(setup.drives.mid(0, MaxCdDrives)), title_path_(setup.title_file),
      title_file_(std::make_unique<IniFile>(setup.title_file)), genres_(std::move(setup.genres)),
      current_year_(std::move(setup.current_year)) {
    // A drive that cannot be opened still adds an empty name, so drive_names_ keeps the same
    // indexes as drives_, which DriveLines relies on.
    for (const QString& drive : drives_) {
        QString name;
        try {
            name = CdReader(drive).DriveName();
        } catch (const CdError&) {
        }
        drive_names_ << name;
    }
    titles_.year = current_year_();
}

// Defined here because the header only forward-declares IniFile, and unique_ptr needs the complete
// type to delete it.
DAEDisc::~DAEDisc() = default;

QStringList DAEDisc::DriveLines() const {
    QStringList lines;
    for (qsizetype i = 0; i < drives_.size(); ++i)
        lines << QStringLiteral("<") + drives_[i] + QStringLiteral(":>  ") + drive_names_[i];
    return lines;
}

void DAEDisc::OpenDrive(int index) {
    CloseDrive();
    if (index < 0 || index >= drives_.size())
        return;
    // Set before the open is tried, so after a failure the index still names the drive and
    // ReadCDIndex can try it again. An index out of range closes the reader but leaves the old
    // index in place.
    drive_index_ = index;
    try {
        reader_.emplace(drives_[index]);
    } catch (const CdError&) {
    }
}

void DAEDisc::CloseDrive() { reader_.reset(); }

bool DAEDisc::DriveReady() const { return reader_ && reader_->Status() == CdDriveStatus::Ready; }

bool DAEDisc::SpeedsKnown() const {
    return drive_index_ >= 0 && !speed_lists_[static_cast<size_t>(drive_index_)].empty();
}

const std::vector<CdSpeed>& DAEDisc::Speeds(bool check_speeds) {
    static const std::vector<CdSpeed> none;
    if (drive_index_ < 0)
        return none;
    std::vector<CdSpeed>& list = speed_lists_[static_cast<size_t>(drive_index_)];
    // An empty list means not detected yet. Without a reader the single "Default" entry is stored,
    // and later calls for this drive return it without detecting again.
    if (list.empty()) {
        view_.DisplayDAEMessage(QStringLiteral("Detecting drive speeds"));
        list = reader_ ? reader_->DetectSpeeds(check_speeds)
                       : std::vector<CdSpeed>{{QStringLiteral("Default"), DefaultCdSpeed}};
    }
    return list;
}

// The genre is left alone, so it carries over to a disc without stored titles; only the poll
// clears it, when the disc is gone.
void DAEDisc::ClearTitles() {
    titles_.rows.clear();
    titles_.artist.clear();
    titles_.album.clear();
    titles_.year = current_year_();
}

void DAEDisc::DisplayTOC(bool reread) {
    PutAsideLargeTitleFile(title_path_);
    // Must run before ClearTitles, while titles_ and disc_section_ still belong to the disc shown
    // so far.
    if (titles_edited_)
        SaveCDInfo();
    ClearTitles();
    if (DriveReady()) {
        // Without reread the rows are rebuilt from the toc_ and CD-Text kept from the last read,
        // which undoes changes to ticks and selection.
        if (reread) {
            toc_ = reader_->ReadToc();
            if (!toc_) {
                view_.ShowTitles();
                view_.SetStatusText(1, QStringLiteral("Unable to read CD index"));
                // The drive is reopened for the next attempt. toc_ is now empty, so the poll
                // compares 0 with current_disc_id_ and, when that is -1 or an earlier disc's id,
                // reads again on its next tick.
                OpenDrive(drive_index_);
                return;
            }
            current_disc_id_ = CDPlayerDiscId(*toc_);
            cd_text_.reset();
            if (use_cd_text_)
                cd_text_ = reader_->ReadCdText();
            cd_text_read_ = cd_text_.has_value();
            view_.ShowTracksPage();
        }
        if (cd_text_read_)
            titles_.album = SafeFileName(cd_text_->title);
        for (size_t i = 0; toc_ && i < toc_->tracks.size(); ++i) {
            const CdTrack& track = toc_->tracks[i];
            CopyRow row;
            row.number = track.number;
            row.start = track.start;
            row.length = track.length;
            row.audio = track.audio;
            // CD-Text is outside input like any other title source.
            if (cd_text_read_)
                row.title = SafeFileName(cd_text_->track_titles.value(static_cast<qsizetype>(i)));
            else
                row.title = QString::asprintf("Track %.2d", track.number);
            titles_.rows.push_back(row);
        }
        if (!titles_.rows.empty())
            titles_.rows.front().selected = true;
        disc_section_ = DiscSectionName(toc_ ? CDPlayerDiscId(*toc_) : 0);
        // Comes after the rows are built because the stored titles are written into existing rows.
        // They replace CD-Text and default titles; a disc without a stored section keeps those.
        GetCDInfo();
    }
    // Titles just loaded are not edits, so nothing is written back for a disc that was merely
    // shown.
    titles_edited_ = false;
    view_.ShowTitles();
    view_.SetStatusText(1, QString());
    view_.RecomputeChecklist();
}

void DAEDisc::PollDriveTimerTimer() {
    if (DriveReady()) {
        view_.SetStatusText(0, QStringLiteral("CD Inserted"));
        // The id comes from the table already held, not from a new read, so a tick with an
        // unchanged disc leaves the titles alone.
        const qint64 last_read = toc_ ? CDPlayerDiscId(*toc_) : 0;
        if (last_read != current_disc_id_) {
            if (titles_edited_)
                SaveCDInfo();
            DisplayTOC(true);
        }
        return;
    }
    view_.SetStatusText(0, QStringLiteral("No CD Inserted"));
    if (current_disc_id_ != -1) {
        if (titles_edited_)
            SaveCDInfo();
        // Ids are 32-bit values widened to 64 bits, so -1 cannot equal a real one. It makes the
        // next disc count as new, even when the same one returns, and lets the clearing run only
        // once per removal.
        current_disc_id_ = -1;
        ClearTitles();
        titles_.genre.clear();
        view_.ShowTitles();
        view_.RecomputeChecklist();
    }
    view_.SetStatusText(1, QString());
}

void DAEDisc::ReadCDIndex() {
    SaveCDInfo();
    OpenDrive(drive_index_);
    DisplayTOC(true);
}

void DAEDisc::EjectOrLoad() {
    if (!reader_)
        return;
    // The tray is loaded only if it is open and the last action was an eject. The flag starts
    // true, so a tray already open at the start is loaded by the first call.
    if (reader_->Status() == CdDriveStatus::DoorOpen && last_action_eject_) {
        reader_->LoadTray();
        last_action_eject_ = false;
    } else {
        reader_->Eject();
        last_action_eject_ = true;
    }
}

void DAEDisc::SaveCDInfo() {
    // With no rows or no section there is nothing to store under, and the edit mark is simply
    // dropped below.
    if (!titles_.rows.empty() && titles_edited_ && !disc_section_.isEmpty()) {
        try {
            WriteDiscTitles(*title_file_, disc_section_, titles_);
        } catch (const FileError& error) {
            // The edits stay marked, so the next save tries again.
            view_.DisplayDAEMessage(QStringLiteral("Titles not saved: ") + QString::fromLocal8Bit(error.what()));
            return;
        }
    }
    titles_edited_ = false;
}

void DAEDisc::GetCDInfo() {
    if (ReadDiscTitles(*title_file_, disc_section_, genres_, current_year_(), titles_))
        view_.ShowTitles();
}

void DAEDisc::MarkEdited() { titles_edited_ = true; }

void DAEDisc::SetArtist(const QString& text) {
    titles_.artist = text;
    MarkEdited();
}

void DAEDisc::SetAlbum(const QString& text) {
    titles_.album = text;
    MarkEdited();
}

void DAEDisc::SetYear(int year) {
    titles_.year = year;
    MarkEdited();
}

void DAEDisc::SetGenre(const QString& genre) {
    titles_.genre = genre;
    MarkEdited();
}

// The member pointer lets one bounds check serve every row field. The result tells the title
// setters whether to mark an edit; the tick and selection setters ignore it.
template <typename Value>
bool DAEDisc::SetRowField(int row, Value CopyRow::*field, const Value& value) {
    if (row < 0 || row >= static_cast<int>(titles_.rows.size()))
        return false;
    titles_.rows[static_cast<size_t>(row)].*field = value;
    return true;
}

void DAEDisc::SetRowTitle(int row, const QString& text) {
    if (SetRowField(row, &CopyRow::title, text))
        MarkEdited();
}

void DAEDisc::SetRowArtist(int row, const QString& text) {
    if (SetRowField(row, &CopyRow::artist, text))
        MarkEdited();
}

void DAEDisc::ApplyToSelectedRows(TextOperation operation) {
    bool any = false;
    for (CopyRow& row : titles_.rows)
        if (row.selected) {
            row.title = ApplyTextOperation(operation, row.title);
            row.artist = ApplyTextOperation(operation, row.artist);
            any = true;
        }
    // One selected row is enough to mark an edit, even if the operation left its text as it was.
    if (any)
        MarkEdited();
}

void DAEDisc::SetRowTicked(int row, bool on) { SetRowField(row, &CopyRow::ticked, on); }

void DAEDisc::SetAllTicked(bool on) {
    for (CopyRow& row : titles_.rows)
        row.ticked = on;
}

void DAEDisc::SetRowSelected(int row, bool on) { SetRowField(row, &CopyRow::selected, on); }

void DAEDisc::SetAllSelected(bool on) {
    for (CopyRow& row : titles_.rows)
        row.selected = on;
}
