#pragma once
// "Copy CD to WAV & MP3": the modeless CD copy window. Its pages show the disc side
// (DAEDisc) and the settings ([DAE_CDReader]); the copy run, the encoder page, the records
// and covers and the internet lookup are hosted here by the parts that build them.
// User-interface thread only; the window frees itself when it closes.
#include "cdcopy/CopiedTrackRecords.h"
#include "cdcopy/CopyChecklist.h"
#include "cdcopy/DAEDisc.h"
#include "cdcopy/DAESettings.h"
#include "cdcopy/EncoderProcess.h"
#include "cdcopy/TrackExtraction.h"
#include "cdcopy/VLDatabasePage.h"
#include "cdcopy/cddb/FreeDBTitleTarget.h"
#include "library/TitleSources.h"
#include "library/audioinfo/MyMpegInfo.h"
#include "mainwindow/RunEndWindow.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

class IniFile;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QFont;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QRadioButton;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QTreeView;
class QTreeWidget;
class QUrl;
class DAEDiscCddbReader;
class EncoderPage;
class FreeDBProgressWindow;

// The player as the copy run pauses and resumes it; empty functions: no player.
struct CopyPlayerControl {
    std::function<bool()> playing;  // the output is started and not paused
    std::function<bool()> paused;   // the output is started and paused
    std::function<void()> pause_button;
};

struct DAEFormSetup {
    IniFile* main_ini = nullptr;  // the [DAE_CDReader] settings; null: defaults, not kept
    QString user_folder;          // "CDPlayer.ini"
    QString music_folder;         // the target folder while none is stored (absolute)
    QString program_folder;       // the list icons
    QStringList drives;           // CD drives (devices or ".cue" images)
    QStringList genre_names;      // UserGenreNames
    QStringList view_names;       // captions of the library view boxes
    QStringList category_names;   // CategoryNames lines ("name<TAB>NN"): the category boxes
    std::function<int()> current_year;
    std::function<qint64(const QString&)> free_bytes;  // free bytes of a folder's drive
    TitleSources title_sources;   // [SearchPanel]: how a copied track's file is named
    // The running library the copied tracks' records go into; null: no records are made.
    std::shared_ptr<CopiedRecordsLibrary> library;
    CopyPlayerControl player;
    // The MP3 encoder program; empty: the system's "lame".
    QString encoder_program;
    // Renaming a view or category on the "Database Settings" page; null: not renamed.
    std::function<QString(int left, int width, int top, const QFont& font, const QString& text)> edit_caption;
    std::function<void(const QStringList& names)> views_renamed;
    std::function<QList<int>(const QStringList& lines)> categories_renamed;  // sorts; the old places
    std::function<QStringList()> current_category_names;  // after a rename; null: category_names
    // The cover: web pages opened in the desktop's browser, and the scanner library.
    std::function<bool(const QUrl& page)> open_page;
    std::function<QStringList()> scanner_devices;
    std::function<ScanOutcome(const QString& device, int dpi, std::stop_token stop)> scan;
};

// The pages, in order.
enum class DAEPage { Intro, CopySetup, TargetLocation, VLDatabase, ReaderSetup, EncoderSetup, CopyEncode };

class TDAEForm : public QWidget, private DAEDiscView, public FreeDBTitleTarget, public RunEndWindow {
public:
    // FormCreate: settings read, drives listed, the target folder chosen.
    TDAEForm(DAEFormSetup setup, QWidget* parent = nullptr);
    ~TDAEForm() override;

    DAEDisc& Disc() { return *disc_; }
    const DAESettings& Settings() const { return settings_; }
    // "Get Titles from Internet".
    FreeDBProgressWindow& FreeDB() { return *FreeDB_; }

    // The two timers' ticks (tests call them directly).
    void StartupTimerTimer();
    void PollDriveTimerTimer() { disc_->PollDriveTimerTimer(); }
    bool Polling() const;

    void DisplayDAEMessage(const QString& text) override;
    // FreeDBTitleTarget: the lookup's titles go into the fields and rows as edits do.
    int TrackRowCount() const override;
    void SetAlbumArtist(const QString& artist) override;
    void SetAlbumTitle(const QString& album) override;
    QStringList GenreNames() const override;
    int SelectedGenre() const override;
    void SelectGenre(int index) override;
    void SetTrackTitle(int row, const QString& title) override;
    void SetTrackArtist(int row, const QString& artist) override;
    void SetTitlesEdited() override;
    void LockForCopy(bool on);
    bool Copying() const { return copying_; }
    // The copy run: "Copy && Encode", " Abort Copy", and the steps between tracks.
    void CopyBtnClick();
    void btnAbortClick();
    // RunEndWindow: a copy in progress is aborted without waiting for the event loop, its
    // work files are removed, and the window closes.
    void CloseAtRunEnd() override;
    int FindNextTrack() const;
    void CopyNextTrack();
    // MP3 encoding of the extracted work file: the tag values, the encoder started on
    // the work file's name in its folder, and one step of the polling for its end.
    void EncodeNewFile(const QString& work_path);
    void EncodeFile(const QStringList& arguments, const QString& folder);
    void CheckEncoderDone();
    bool EncoderActive() const { return encoder_polling_; }
    const EncoderPage& Encoder() const { return *encoder_page_; }
    // One tick of the 200 ms progress display.
    void UpdateStatusTimerTimer();
    int CurrentTrackIndex() const { return current_track_index_; }
    bool ExtractionRunning() const { return extraction_.Running(); }
    // The final files of the tracks copied in this window.
    const QStringList& CopiedFiles() const { return copied_files_; }
    // The record line of a copied file with the page's settings; empty when the
    // library cannot read the file or no library is there.
    QString MakeDatabaseRecord(const QString& path);
    // Records made in this run that the library has not taken yet.
    const QStringList& LibraryRecords() const { return library_records_; }
    bool RecordsPending() const { return records_pending_; }
    bool PlayerPausedByCopy() const { return player_paused_by_copy_; }
    // Hands the pending records to the library (end of a run, window hidden).
    void AddPendingRecords();
    void DevComboChange();
    // Recomputes TargetFolder from the tree's folder, the path field and the titles.
    void SetTargetDir();
    const QString& TargetFolder() const { return target_folder_; }
    const QString& TargetLocation() const { return settings_.TargetLocation; }
    double TargetFreeMB() const { return target_free_mb_; }
    // Chooses a folder in the tree, as a click there does.
    void SelectTreeFolder(const QString& folder);
    void tsCopyEncodeShow();
    const CopyChecklist& Checklist() const { return checklist_; }
    VLDatabasePage& DatabasePage() { return *database_page_; }
    void ShowPage(DAEPage page);
    DAEPage CurrentPage() const;

    // Text operations and the in-place editor of the "Tracks to Copy" page.
    void ApplyOperation(QWidget* target, TextOperation operation);
    void EditTrackList(int column);
    QLineEdit* InPlaceEditor() const { return in_place_edit_; }
    void TransposeBtnClick();
    void CopyListColumnClick(int column);
    void SelectAllTracks(bool select);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // DAEDiscView overrides
    void SetStatusText(int panel, const QString& text) override;
    void ShowTitles() override;
    void ShowTracksPage() override;
    void RecomputeChecklist() override { tsCopyEncodeShow(); }

    void MakeIntroPage();
    void MakeCopySetupPage();
    void MakeTargetPage();
    void MakeDatabasePage();
    void MakeReaderPage();
    void MakeCopyEncodePage();
    void PageChanged(int index);
    // Where a checklist box's condition is settled: the page and the control to focus.
    std::pair<DAEPage, QWidget*> SettlingPlace(CheckItem item) const;
    void FormHide();
    void SetDefaults();
    void InPlaceEditExit();
    void ShowRowText(int row);
    void UpdateCreateTargetBtn();
    // The path field's text as an absolute path: a relative one lies under the base folder.
    QString FieldPath() const;
    // "Create Folders for Path": the path field's folder with its parents, said when it
    // cannot be made.
    void CreateTargetBtnClick();
    void CopyTrack(int row);
    void TriggerStop(const TrackExtractionResult& result);
    void EndRun(const QString& message);
    void ClearStatus();
    // The work file of the track in progress and the MP3 file the encoder makes of it.
    void RemoveWorkFiles();
    void ShowProgress(QProgressBar* gauge, QLabel* const* labels, qint64 elapsed_ms);
    // The encoded track did not become a named MP3 file: its WAV file is kept under
    // its final name, no record is made, and the end of the run names it.
    void KeepUnencodedTrack(const QString& why);

    DAEFormSetup setup_;
    DAESettings settings_;
    std::unique_ptr<DAEDisc> disc_;
    std::unique_ptr<DAEDiscCddbReader> cddb_reader_;
    std::unique_ptr<FreeDBProgressWindow> FreeDB_;
    // The copy run.
    TrackExtraction extraction_;
    bool copy_aborted_ = false;
    int current_track_index_ = -1;
    int track_peak_ = 0;
    QString track_file_name_;
    QString work_wave_path_;
    QElapsedTimer track_clock_;
    qint64 run_ms_ = 0;
    qint64 last_update_ms_ = 0;
    int run_frames_done_ = 0;
    QStringList copied_files_;
    QStringList library_records_;
    bool records_pending_ = false;
    bool player_paused_by_copy_ = false;
    // The encoder run.
    EncoderPage* encoder_page_ = nullptr;
    EncoderProcess encoder_;
    bool encoder_polling_ = false;
    TMyMpegInfo tag_values_;
    QStringList failed_encodes_;
    bool copying_ = false;
    bool shown_once_ = false;
    bool startup_done_ = false;
    bool closed_ = false;
    double target_free_mb_ = 0;
    QString target_folder_;
    QString tree_selection_;
    // The folder each disc's artist and album folders go under: the one the user chose,
    // never an album folder made for a disc.
    QString base_folder_;
    CopyChecklist checklist_;
    QWidget* popup_target_ = nullptr;
    int in_place_row_ = -1;
    int previous_page_ = 0;

    QTabWidget* pgcDAE_ = nullptr;
    QWidget* pages_[7] = {};
    QLabel* status_[2] = {};
    QPushButton* CloseDAEBtn_ = nullptr;
    QTimer* PollDriveTimer_ = nullptr;
    QTimer* StartupTimer_ = nullptr;
    QMenu* EditPopup_ = nullptr;
    // "Tracks to Copy"
    QComboBox* DevCombo_ = nullptr;
    QWidget* CopySetupPnl_ = nullptr;
    QLineEdit* AlbumArtistEdit_ = nullptr;
    QLineEdit* AlbumEdit_ = nullptr;
    QLineEdit* YearEdit_ = nullptr;
    QComboBox* comboGenre_ = nullptr;
    QTreeWidget* CopyList_ = nullptr;
    QLineEdit* in_place_edit_ = nullptr;
    QPushButton* TransposeBtn_ = nullptr;
    // "Target Location"
    QFileSystemModel* folders_ = nullptr;
    QTreeView* dtTargetPath_ = nullptr;
    QLabel* WaveSpace_ = nullptr;
    QLineEdit* TargetFolderName_ = nullptr;
    QPushButton* CreateTargetBtn_ = nullptr;
    // "Database Settings"
    std::unique_ptr<VLDatabasePage> database_page_;
    // "CD Reader"
    QComboBox* comboDeviceType_ = nullptr;
    QComboBox* SpeedCombo_ = nullptr;
    QCheckBox* cbSpeedCheck_ = nullptr;
    QComboBox* comboCopyMode_ = nullptr;
    QSpinBox* edBlockCount_ = nullptr;
    QCheckBox* cbTrimSilence_ = nullptr;
    QCheckBox* cbNormalize_ = nullptr;
    QSpinBox* NormPercentage_ = nullptr;
    QPushButton* btnSetDefaults_ = nullptr;
    // "Copy && Encode"
    QCheckBox* check_boxes_[CheckItemCount] = {};
    QLineEdit* editFullDest_ = nullptr;
    QListWidget* Messages_ = nullptr;
    QPushButton* CopyBtn_ = nullptr;
    QPushButton* btnAbort_ = nullptr;
    QProgressBar* Gauge1_ = nullptr;
    QProgressBar* Read_Meter2_ = nullptr;
    QLabel* track_labels_[4] = {};  // lblPercent1, lblSpeed1, lblTime1, lblRemaining1
    QLabel* run_labels_[4] = {};    // lblPercent2 ... lblRemaining2
    QTimer* UpdateStatusTimer_ = nullptr;
    QCheckBox* cbPauseMusic_ = nullptr;
    QCheckBox* cbEjectCD_ = nullptr;
};
