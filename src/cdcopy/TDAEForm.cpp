/*
 * Runs the seven-page CD copy window. The disc's titles live in disc_: edits go there from the
 * widgets' change signals, and ShowTitles fills the widgets from it with signals blocked. A copy
 * run is a chain of callbacks: CopyBtnClick locks the window and calls CopyTrack, the extraction
 * reports to TriggerStop, and CopyNextTrack goes on to the next ticked audio row until EndRun
 * unlocks the window and adds the library records. current_track_index_, work_wave_path_ and
 * copy_aborted_ carry the run's state between these steps. StartupTimer_ serves both the delayed
 * opening of the drive and the polling of the encoder.
 */
#include "cdcopy/TDAEForm.h"

#include "cdcopy/DAEDiscCddbReader.h"
#include "cdcopy/DiscId.h"
#include "cdcopy/EncoderPage.h"
#include "cdcopy/TrackCopyRules.h"
#include "cdcopy/cddb/CddbSettings.h"
#include "cdcopy/cddb/ui/FreeDBProgressWindow.h"
#include "cdcopy/cddb/ui/TFreeDBProgress.h"
#include "library/BusyCursor.h"
#include "library/EventLog.h"
#include "library/TempMessages.h"
#include "library/TextHelpers.h"
#include "library/ui/ListIcons.h"
#include "library/ui/WidgetHelpers.h"
#include "library/ui/WindowPlacement.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "platform/audio/AudioError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace {

// This array and the two below run in step, one entry for each page in tab order. The tab index is
// cast to DAEPage and back, so the order must also match that enumeration.
constexpr int kHelpContexts[] = {9100, 9130, 9120, 9140, 9110, 9115, 9150};
const char* const kPageNames[] = {"tsIntro",         "tsCopySetup",    "tsTargetLocation", "tsVLDatabase",
                                  "tsReaderSetup",   "tsEncoderSetup", "tsCopyEncode"};
// A doubled ampersand is shown as one; a single one would mark a shortcut key.
const char* const kPageCaptions[] = {"Introduction", "Tracks to Copy", "Target Location", "Database Settings",
                                     "CD Reader",    "MP3 Encoder",    "Copy && Encode"};
// A click on another heading of the track list selects all rows the first time in a run.
bool first_heading_click_in_run = true;

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setGeometry(geometry);
    return button;
}

QLabel* Label(QWidget* parent, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->move(at);
    label->adjustSize();
    return label;
}

// The genre box's names: the user's genres but those beginning with "~", sorted.
QStringList GenreBoxNames(const QStringList& user_genres) {
    QStringList names;
    for (const QString& name : user_genres)
        if (!name.startsWith(u'~'))
            names << name;
    // A plain string sort, in which capitals come before small letters.
    names.sort();
    return names;
}

}  // namespace

// The order of building matters. Settings are read before disc_ and the pages use them, disc_
// exists before the page code that calls it, and the tab signal is connected after the pages are
// complete.
TDAEForm::TDAEForm(DAEFormSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window),
      setup_(std::move(setup)),
      extraction_(this, [this](const TrackExtractionResult& result) { TriggerStop(result); }) {
    const int busy = BeginBusy();
    setObjectName(QStringLiteral("DAEForm"));
    setWindowTitle(QStringLiteral("Copy CD to WAV & MP3"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(615, 494);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);

    // Drives beyond MaxCdDrives are not counted. Without a main ini, each counted drive gets the
    // type 0, so there is an entry to index by drive.
    if (setup_.main_ini)
        settings_ = DAESettings::Read(*setup_.main_ini, static_cast<int>(std::min<qsizetype>(setup_.drives.size(), MaxCdDrives)));
    else
        settings_.DeviceTypes.assign(static_cast<size_t>(std::min<qsizetype>(setup_.drives.size(), MaxCdDrives)), 0);
    const QStringList genres = GenreBoxNames(setup_.genre_names);
    // The form passes itself as the disc's view, so calls into disc_ can come back into the form's
    // own methods.
    disc_ = std::make_unique<DAEDisc>(
        static_cast<DAEDiscView&>(*this), DAEDiscSetup{setup_.drives, setup_.user_folder + u'/' + QString::fromLatin1(CDPlayerIniName), genres,
                            setup_.current_year});
    disc_->SetUseCDText(settings_.UseCDText);
    // The reader works on disc_ and the FreeDB window on the reader, so the three are made in this
    // order.
    cddb_reader_ = std::make_unique<DAEDiscCddbReader>(*disc_);
    FreeDB_ = std::make_unique<FreeDBProgressWindow>(
        this, setup_.main_ini ? ReadCddbSettings(*setup_.main_ini) : CddbSettings{}, *cddb_reader_, *this);

    pgcDAE_ = Named(new QTabWidget(this), "pgcDAE");
    pgcDAE_->setToolTip(QStringLiteral("Right-click for options"));
    pgcDAE_->setGeometry(0, 0, 615, 444);
    for (int i = 0; i < 7; ++i) {
        pages_[i] = Named(new QWidget, kPageNames[i]);
        pages_[i]->setProperty("helpContext", kHelpContexts[i]);
        pgcDAE_->addTab(pages_[i], QString::fromLatin1(kPageCaptions[i]));
    }
    status_[0] = Named(new QLabel(this), "StatusPanel0");
    status_[0]->setGeometry(0, 474, 150, 20);
    status_[0]->setAlignment(Qt::AlignCenter);
    status_[1] = Named(new QLabel(this), "StatusPanel1");
    status_[1]->setGeometry(152, 474, 463, 20);
    CloseDAEBtn_ = Button(this, "CloseDAEBtn", QStringLiteral("Close"), QRect(530, 446, 80, 25));
    connect(CloseDAEBtn_, &QPushButton::clicked, this, &QWidget::close);

    EditPopup_ = Named(new QMenu(this), "EditPopup");
    // popup_target_ was set by the context-menu handler that opened this menu. For the track list
    // the editor opens on the title; a text field can be typed in directly and just gets the
    // focus.
    QAction* rename = EditPopup_->addAction(QStringLiteral("Rename / Edit\tF2"));
    connect(rename, &QAction::triggered, this, [this] {
        if (popup_target_ == CopyList_)
            EditTrackList(1);
        else if (popup_target_)
            popup_target_->setFocus();
    });
    // Built from the TextOperations array, so an operation added there appears in the menu by
    // itself. The lambda copies operation, as the loop variable is gone when the entry is chosen.
    for (const TextOperation operation : TextOperations)
        connect(EditPopup_->addAction(TextOperationCaption(operation)), &QAction::triggered, this,
                [this, operation] { ApplyOperation(popup_target_, operation); });

    MakeIntroPage();
    MakeCopySetupPage();
    MakeTargetPage();
    MakeDatabasePage();
    MakeReaderPage();
    MakeCopyEncodePage();
    // Made after the other pages because it puts a control on the copy page as well.
    encoder_page_ = new EncoderPage(pages_[static_cast<int>(DAEPage::EncoderSetup)],
                                    pages_[static_cast<int>(DAEPage::CopyEncode)], settings_,
                                    setup_.program_folder + u'/' + QString::fromLatin1(EncoderIniName));
    // Connected only now: adding the first tab already raises currentChanged, and PageChanged uses
    // controls of several pages.
    connect(pgcDAE_, &QTabWidget::currentChanged, this, &TDAEForm::PageChanged);

    // The pages are laid out for the designed size; where this system's fonts need larger
    // controls or moved one beyond it, the pages, and the window with them, grow to hold it.
    for (QWidget* page : pages_) {
        GrowControlsToFit(*page);
        // right() is the last pixel inside the rectangle, so adding 9 leaves a margin of 8: the
        // track list ends at 602 and asks for a width of 611.
        const QRect used = page->childrenRect();
        page->setMinimumSize(used.right() + 9, used.bottom() + 9);
    }
    // The tab area is never smaller than designed, and the rest is placed from its size. At a
    // height of 444 the button stands at 446, the status line at 474, and the window is 494 high.
    const QSize tabs = QSize(615, 444).expandedTo(pgcDAE_->minimumSizeHint());
    pgcDAE_->setGeometry(0, 0, tabs.width(), tabs.height());
    CloseDAEBtn_->move(tabs.width() - 85, tabs.height() + 2);
    status_[0]->move(0, tabs.height() + 30);
    status_[1]->setGeometry(152, tabs.height() + 30, tabs.width() - 152, 20);
    setFixedSize(tabs.width(), tabs.height() + 50);

    // Both timers are only set up here. showEvent starts StartupTimer_, whose tick then starts
    // this one.
    PollDriveTimer_ = new QTimer(this);
    PollDriveTimer_->setInterval(1000);
    connect(PollDriveTimer_, &QTimer::timeout, this, &TDAEForm::PollDriveTimerTimer);
    StartupTimer_ = new QTimer(this);
    StartupTimer_->setInterval(1000);
    // While a track is encoded the timer polls the encoder instead.
    connect(StartupTimer_, &QTimer::timeout, this, [this] {
        if (encoder_polling_)
            CheckEncoderDone();
        else
            StartupTimerTimer();
    });

    // The target folder: the setting, or the user's music folder while none is stored or the
    // stored one is gone. The music folder may not exist yet: the copy makes it.
    QString target = settings_.TargetLocation;
    // A relative path is refused too, as it would be resolved against whatever working folder the
    // program has.
    if (target.isEmpty() || !QDir::isAbsolutePath(target) || !QDir(target).exists())
        target = setup_.music_folder;
    base_folder_ = target.isEmpty() ? QString() : QDir::cleanPath(target);
    // Does nothing for a folder that does not exist, so the path is also kept in base_folder_ and
    // the field.
    SelectTreeFolder(base_folder_);
    settings_.TargetLocation = base_folder_;
    TargetFolderName_->setText(base_folder_);

    {
        // The drive is opened by the start-up tick, not while the list fills.
        const QSignalBlocker block(DevCombo_);
        DevCombo_->addItems(disc_->DriveLines());
        if (DevCombo_->count() > 0) {
            const int device = std::clamp(settings_.DeviceID, 0, DevCombo_->count() - 1);
            comboDeviceType_->setCurrentIndex(
                std::clamp(settings_.DeviceTypes[static_cast<size_t>(device)], 0, comboDeviceType_->count() - 1));
            DevCombo_->setCurrentIndex(device);
        }
    }
    // startup_done_ is still false, so this enables the controls without starting the drive poll.
    LockForCopy(false);
    ClearTempMessage();
    EndBusy(busy);
}

// Defined here because a unique_ptr needs the complete type of its object when it is destroyed.
TDAEForm::~TDAEForm() = default;

void TDAEForm::MakeIntroPage() {
    QWidget* page = pages_[static_cast<int>(DAEPage::Intro)];
    Label(page, QStringLiteral("Copy the tracks of an audio CD to WAV or MP3 files in the library."), QPoint(20, 20));
    const char* const steps[] = {"1. Tracks to Copy",  "2. Target Location", "3. Database Settings",
                                 "4. CD Reader",       "5. MP3 Encoder",     "6. Copy && Encode"};
    for (int i = 0; i < 6; ++i) {
        QLabel* label = Label(page, CaptionShownText(QString::fromLatin1(steps[i])), QPoint(40, 60 + 30 * i));
        label->setObjectName(QStringLiteral("IntroStep%1").arg(i + 1));
        label->setCursor(Qt::PointingHandCursor);
        // eventFilter reads this property to turn a click into a page change. Page 0 is the
        // introduction itself, so step i leads to page i + 1.
        label->setProperty("page", i + 1);
        label->installEventFilter(this);
    }
}

void TDAEForm::MakeCopySetupPage() {
    QWidget* page = pages_[static_cast<int>(DAEPage::CopySetup)];
    DevCombo_ = Named(new QComboBox(page), "DevCombo");
    // A drive's long name is cut in the box, not made room for.
    DevCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DevCombo_->setMinimumContentsLength(16);
    DevCombo_->setGeometry(72, 37, 300, std::max(22, DevCombo_->minimumSizeHint().height()));
    connect(DevCombo_, &QComboBox::currentIndexChanged, this, [this] { DevComboChange(); });
    Label(page, QStringLiteral("CD Drive"), QPoint(10, 40));

    CopySetupPnl_ = Named(new QWidget(page), "CopySetupPnl");
    CopySetupPnl_->setGeometry(0, 62, 611, 350);
    QWidget* panel = CopySetupPnl_;
    connect(Button(panel, "ReadCDIndexBtn", QStringLiteral("Read CD Index"), QRect(8, 2, 110, 24)),
            &QPushButton::clicked, this, [this] { disc_->ReadCDIndex(); });
    connect(Button(panel, "EjectCDBtn", QStringLiteral("Eject / Load CD"), QRect(122, 2, 110, 24)),
            &QPushButton::clicked, this, [this] { disc_->EjectOrLoad(); });
    connect(Button(panel, "SaveTitlesBtn", QStringLiteral("Save Titles"), QRect(236, 2, 110, 24)),
            &QPushButton::clicked, this, [this] { disc_->SaveCDInfo(); });
    QPushButton* get_titles = Button(panel, "GetCDDBBtn", QStringLiteral("Get Titles from Internet"), QRect(350, 2, 160, 24));
    get_titles->setToolTip(QStringLiteral("Download album and Track titles from FreeDB"));
    connect(get_titles, &QPushButton::clicked, this, [this] { FreeDB_->Lookup().GetCDDBBtnClick(); });

    // Gives the artist and album boxes the same behaviour: at most 60 characters, the edit menu
    // aimed at the clicked box, and the event filter that handles the Ctrl keys and replaces
    // characters unfit for file names.
    const auto edit_field = [this, panel](const char* name, QRect geometry) {
        auto* edit = Named(new QLineEdit(panel), name);
        edit->setGeometry(geometry);
        edit->setMaxLength(60);
        edit->setToolTip(QStringLiteral("Right-click for options"));
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](QPoint at) {
            popup_target_ = edit;
            EditPopup_->popup(edit->mapToGlobal(at));
        });
        edit->installEventFilter(this);
        return edit;
    };
    Label(panel, QStringLiteral("Artist"), QPoint(8, 36));
    AlbumArtistEdit_ = edit_field("AlbumArtistEdit", QRect(60, 32, 230, 22));
    // textChanged also fires for texts set by code, so a transposed or downloaded artist reaches
    // disc_ the same way as a typed one. ShowTitles has to block it for that reason.
    connect(AlbumArtistEdit_, &QLineEdit::textChanged, this, [this](const QString& text) { disc_->SetArtist(text); });
    TransposeBtn_ = Button(panel, "TransposeBtn", QStringLiteral("Fn Ln"), QRect(294, 32, 50, 22));
    // A wider button in this system's style takes its room from the artist box.
    const int transpose_width = std::max(TransposeBtn_->width(), TransposeBtn_->minimumSizeHint().width());
    // The right edge stays at 344. A button 60 wide starts at 284, and the artist box, which
    // starts at 60, shrinks to 220; at the designed width of 50 it keeps its 230.
    TransposeBtn_->setGeometry(344 - transpose_width, 32, transpose_width, 22);
    AlbumArtistEdit_->resize(TransposeBtn_->x() - 4 - AlbumArtistEdit_->x(), AlbumArtistEdit_->height());
    TransposeBtn_->setToolTip(QStringLiteral("Swap fisrt and last names"));
    connect(TransposeBtn_, &QPushButton::clicked, this, &TDAEForm::TransposeBtnClick);
    Label(panel, QStringLiteral("Album"), QPoint(8, 62));
    AlbumEdit_ = edit_field("AlbumEdit", QRect(60, 58, 284, 22));
    connect(AlbumEdit_, &QLineEdit::textChanged, this, [this](const QString& text) { disc_->SetAlbum(text); });

    Label(panel, QStringLiteral("Year"), QPoint(356, 36));
    YearEdit_ = Named(new QLineEdit(panel), "YearEdit");
    YearEdit_->setGeometry(390, 32, 50, 22);
    YearEdit_->setMaxLength(4);
    YearEdit_->setValidator(new QIntValidator(0, 9999, YearEdit_));
    YearEdit_->setToolTip(QStringLiteral("Year of original recording"));
    YearEdit_->installEventFilter(this);
    // An emptied field gives the year 0, as toInt returns 0 for text that is no number.
    connect(YearEdit_, &QLineEdit::textChanged, this, [this](const QString& text) { disc_->SetYear(text.toInt()); });
    Label(panel, QStringLiteral("Genre"), QPoint(356, 62));
    comboGenre_ = Named(new QComboBox(panel), "comboGenre");
    comboGenre_->setGeometry(390, 58, 150, 22);
    comboGenre_->setMaxVisibleItems(20);
    comboGenre_->setToolTip(QStringLiteral("Select ID3 Genre"));
    connect(comboGenre_, &QComboBox::currentIndexChanged, this,
            [this] { disc_->SetGenre(comboGenre_->currentText()); });

    CopyList_ = Named(new QTreeWidget(panel), "CopyList");
    CopyList_->setGeometry(8, 88, 595, 255);
    CopyList_->setRootIsDecorated(false);
    CopyList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CopyList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list never opens its own editor. Titles and artists are edited in in_place_edit_, which
    // EditTrackList lays over the row.
    CopyList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CopyList_->setHeaderLabels({QStringLiteral("Clear"), QStringLiteral("Track"), QStringLiteral("Track Artist"),
                                QStringLiteral("File Size"), QStringLiteral("Start Time"), QStringLiteral("Play Time")});
    CopyList_->setColumnWidth(0, 60);
    CopyList_->setColumnWidth(1, 210);
    CopyList_->setColumnWidth(2, 134);
    CopyList_->header()->setSectionsClickable(true);
    CopyList_->setContextMenuPolicy(Qt::CustomContextMenu);
    CopyList_->installEventFilter(this);
    connect(CopyList_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        popup_target_ = CopyList_;
        EditPopup_->popup(CopyList_->viewport()->mapToGlobal(at));
    });
    connect(CopyList_->header(), &QHeaderView::sectionClicked, this, &TDAEForm::CopyListColumnClick);
    // The signal comes for a change in any column, but only the check box in column 0 is taken
    // over here. Code that changes rows for display blocks it.
    connect(CopyList_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            disc_->SetRowTicked(CopyList_->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
    // The signal does not tell which rows changed, so the selection of the whole list is copied.
    // ApplyToSelectedRows depends on the disc side knowing it.
    connect(CopyList_, &QTreeWidget::itemSelectionChanged, this, [this] {
        for (int i = 0; i < CopyList_->topLevelItemCount(); ++i)
            disc_->SetRowSelected(i, CopyList_->topLevelItem(i)->isSelected());
    });

    // One editor serves all rows and both text columns. in_place_row_ holds the row being edited,
    // or a negative number for none.
    in_place_edit_ = Named(new QLineEdit(panel), "InPlaceEdit");
    in_place_edit_->setFrame(false);
    in_place_edit_->setMaxLength(80);
    in_place_edit_->setStyleSheet(QStringLiteral("QLineEdit { color: maroon; background: white; }"));
    // 0 means the title is edited, 1 the track artist. EditTrackList sets it before the text, and
    // the handlers read it to choose the target.
    in_place_edit_->setProperty("tag", 0);
    in_place_edit_->hide();
    in_place_edit_->installEventFilter(this);
    connect(in_place_edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The editor's width and the row follow the typed text.
        in_place_edit_->resize(QFontMetrics(font()).horizontalAdvance(text) + 10, in_place_edit_->height());
        if (in_place_row_ < 0)
            return;
        if (in_place_edit_->property("tag").toInt() == 0)
            disc_->SetRowTitle(in_place_row_, text);
        else
            disc_->SetRowArtist(in_place_row_, text);
        ShowRowText(in_place_row_);
    });
}

void TDAEForm::MakeTargetPage() {
    QWidget* page = pages_[static_cast<int>(DAEPage::TargetLocation)];
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath(QStringLiteral("/"));
    dtTargetPath_ = Named(new QTreeView(page), "dtTargetPath");
    dtTargetPath_->setModel(folders_);
    // Column 0 holds the name; the model's further columns, such as size and date, are not wanted
    // in a folder tree.
    for (int column = 1; column < folders_->columnCount(); ++column)
        dtTargetPath_->hideColumn(column);
    dtTargetPath_->setHeaderHidden(true);
    dtTargetPath_->setGeometry(8, 8, 360, 330);
    connect(dtTargetPath_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Comparing with tree_selection_ ignores a move to the folder already chosen.
                if (current.isValid() && folders_->filePath(current) != tree_selection_) {
                    SelectTreeFolder(folders_->filePath(current));
                    // Taken from tree_selection_ and not from the clicked index: SelectTreeFolder
                    // leaves it unchanged when the folder has gone in the meantime.
                    base_folder_ = tree_selection_;
                }
            });
    Label(page, QStringLiteral("Free Space"), QPoint(380, 12));
    WaveSpace_ = Named(new QLabel(page), "WaveSpace");
    WaveSpace_->setGeometry(380, 30, 200, 20);
    connect(Button(page, "SelectTargetBtn", QStringLiteral("Select Target Location"), QRect(380, 60, 200, 24)),
            &QPushButton::clicked, this, [this] {
                // Outside a copy the folder chosen in the tree becomes both the base and the
                // stored setting, and the field is reset to it before SetTargetDir works out the
                // path again. During a copy the base stays, and the tree is brought to the field's
                // path instead.
                if (!copying_ && !tree_selection_.isEmpty()) {
                    base_folder_ = tree_selection_;
                    settings_.TargetLocation = tree_selection_;
                    TargetFolderName_->setText(tree_selection_);
                } else {
                    SelectTreeFolder(FieldPath());
                }
                SetTargetDir();
            });
    Label(page, QStringLiteral("Destination Folder"), QPoint(8, 350));
    TargetFolderName_ = Named(new QLineEdit(page), "TargetFolderName");
    TargetFolderName_->setGeometry(8, 368, 480, 22);
    TargetFolderName_->installEventFilter(this);
    connect(TargetFolderName_, &QLineEdit::textChanged, this, [this] { UpdateCreateTargetBtn(); });
    CreateTargetBtn_ = Button(page, "CreateTargetBtn", QStringLiteral("Create Folders for Path"), QRect(380, 90, 200, 24));
    connect(CreateTargetBtn_, &QPushButton::clicked, this, &TDAEForm::CreateTargetBtnClick);
}

// The one place where the field's text becomes a path. Relative text is put under the base folder:
// "Trio/Live" with base "/music" gives "/music/Trio/Live". The result is empty for an empty field,
// and for relative text without a base, so callers test for that.
QString TDAEForm::FieldPath() const {
    const QString text = TargetFolderName_->text().trimmed();
    if (text.isEmpty())
        return {};
    if (QDir::isAbsolutePath(text))
        return QDir::cleanPath(text);
    return base_folder_.isEmpty() ? QString() : QDir::cleanPath(base_folder_ + u'/' + text);
}

void TDAEForm::CreateTargetBtnClick() {
    const QString path = FieldPath();
    if (path.isEmpty())
        return;
    // mkpath makes the missing parents too and also succeeds when the folder already exists.
    if (!QDir().mkpath(path)) {
        DisplayDAEMessage(QStringLiteral("Cannot create folder ") + path);
        UpdateCreateTargetBtn();
        return;
    }
    TargetFolderName_->setText(path);
    SelectTreeFolder(path);
    // An album folder made for this disc leaves the base where it was; any other folder
    // made becomes the base.
    const QString sub_path = SafeFileName(AlbumArtistEdit_->text().trimmed()) + u'/' +
                             SafeFileName(AlbumEdit_->text().trimmed());
    // With path "/music/Trio/Live" and sub_path "Trio/Live", ten characters are cut, the slash
    // included, and the base is "/music". Keeping the album folder as base would nest the next
    // album inside it.
    if (path.endsWith(u'/' + sub_path))
        base_folder_ = path.chopped(sub_path.size() + 1);
    else
        base_folder_ = path;
    // An album folder directly under the root leaves nothing after the cut, and an empty base
    // would make relative paths unusable in FieldPath.
    if (base_folder_.isEmpty())
        base_folder_ = QStringLiteral("/");
    UpdateCreateTargetBtn();
}

void TDAEForm::MakeDatabasePage() {
    DatabasePageHooks hooks{setup_.view_names, setup_.current_category_names, setup_.edit_caption,
                            setup_.views_renamed, setup_.categories_renamed};
    // Without a function that gives the current names, one is made around a copy of the fixed
    // list, so the page can call it in either case.
    if (!hooks.category_names)
        hooks.category_names = [names = setup_.category_names] { return names; };
    CoverPanelHooks cover;
    // The folder is asked for at the time of the call, so the cover code sees the field as it
    // stands then.
    cover.target_folder = [this] { return FieldPath(); };
    cover.message = [this](const QString& text) { DisplayDAEMessage(text); };
    cover.show_target_page = [this] { ShowPage(DAEPage::TargetLocation); };
    cover.saved_changed = [this] { tsCopyEncodeShow(); };
    cover.open_page = setup_.open_page;
    cover.url_list_path = setup_.program_folder + u'/' + QLatin1String(CoverUrlListName);
    cover.scanner_devices = setup_.scanner_devices;
    cover.scan = setup_.scan;
    database_page_ = std::make_unique<VLDatabasePage>(pages_[static_cast<int>(DAEPage::VLDatabase)], this,
                                                      std::move(hooks), std::move(cover));
}

QString TDAEForm::MakeDatabaseRecord(const QString& path) {
    // The peak is taken and set to 0 before anything can return, so a track without a record
    // cannot leave its peak to the next one.
    const int peak = std::exchange(track_peak_, 0);
    if (!setup_.library)
        return {};
    // An empty line means no record. The callers test the result for that, and nothing is then
    // queued.
    const QString line = setup_.library->FormatCopiedRecord(path, setup_.title_sources);
    if (line.isEmpty())
        return {};
    CopyRecordSettings settings = database_page_->RecordSettings();
    // The disc's identity comes from disc_, the other values from the database page as it stands
    // when the track is finished.
    settings.disc_id = disc_->DiscSection();
    return ApplyCopyRecordSettings(line, settings, peak);
}

// Called at the end of a run, after an abort and when the window hides. The first of these to find
// records takes them, and later calls return at once.
void TDAEForm::AddPendingRecords() {
    if (!records_pending_ || !setup_.library)
        return;
    DisplayDAEMessage(QStringLiteral("Adding new track information to database"));
    // The flag is cleared and the list emptied before the library is called, so a second call made
    // meanwhile finds nothing to add again.
    records_pending_ = false;
    const QStringList lines = std::exchange(library_records_, {});
    setup_.library->AddCopiedRecords(lines, AlbumArtistEdit_->text().trimmed());
    DisplayDAEMessage(QStringLiteral("Cleaning up database information for new tracks"));
    DisplayDAEMessage(QStringLiteral("Insert next CD to be copied, or press \"Close\""));
}

void TDAEForm::MakeReaderPage() {
    QWidget* page = pages_[static_cast<int>(DAEPage::ReaderSetup)];
    Label(page, QStringLiteral("CD Drive"), QPoint(10, 38));
    Label(page, QStringLiteral("Drive Type"), QPoint(10, 70));
    comboDeviceType_ = Named(new QComboBox(page), "comboDeviceType");
    comboDeviceType_->setGeometry(100, 66, 150, 22);
    for (const QString& name : CdDriveTypeNames())
        comboDeviceType_->addItem(name);
    // The type belongs to the drive disc_ has chosen, so the drive index is checked against the
    // list before writing. DevComboChange blocks this signal when it shows a stored type.
    connect(comboDeviceType_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int drive = disc_->DriveIndex();
        if (drive >= 0 && drive < static_cast<int>(settings_.DeviceTypes.size()) && index >= 0)
            settings_.DeviceTypes[static_cast<size_t>(drive)] = index;
    });
    Label(page, QStringLiteral("Read Speed"), QPoint(10, 100));
    SpeedCombo_ = Named(new QComboBox(page), "SpeedCombo");
    SpeedCombo_->setGeometry(100, 96, 150, 22);
    // activated fires only for a choice by the user, so refilling the box for another drive sends
    // no speed to the reader.
    connect(SpeedCombo_, &QComboBox::activated, this, [this](int index) {
        // Speeds are ignored unless speed checking is on.
        if (CdReader* reader = disc_->Reader(); reader && !settings_.IgnoreSpeed && index >= 0)
            reader->SetSpeed(SpeedCombo_->itemData(index).toInt());
    });
    cbSpeedCheck_ = Named(new QCheckBox(QStringLiteral("Enable Speed Checking"), page), "cbSpeedCheck");
    cbSpeedCheck_->setGeometry(100, 124, 200, 20);
    // The box says the opposite of the setting: ticked means that speeds are not ignored.
    connect(cbSpeedCheck_, &QCheckBox::toggled, this, [this](bool on) { settings_.IgnoreSpeed = !on; });
    Label(page, QStringLiteral("Read Mode"), QPoint(10, 154));
    comboCopyMode_ = Named(new QComboBox(page), "comboCopyMode");
    comboCopyMode_->setGeometry(100, 150, 150, 22);
    comboCopyMode_->addItems({QStringLiteral("Normal"), QStringLiteral("Burst"), QStringLiteral("Sector Sync")});
    connect(comboCopyMode_, &QComboBox::currentIndexChanged, this, [this](int index) { settings_.CopyMode = index; });
    Label(page, QStringLiteral("Read Block Count"), QPoint(10, 184));
    edBlockCount_ = Named(new QSpinBox(page), "edBlockCount");
    edBlockCount_->setGeometry(100, 180, 60, 22);
    edBlockCount_->setRange(1, 50);
    connect(edBlockCount_, &QSpinBox::valueChanged, this, [this](int value) { settings_.BlockCount = value; });
    // This box, the normalize box and the percentage have no handler that stores them.
    // tsCopyEncodeShow and TriggerStop read the widgets, so a change made before a track ends
    // still counts for that track.
    cbTrimSilence_ = Named(new QCheckBox(QStringLiteral("Trim Silence"), page), "cbTrimSilence");
    cbTrimSilence_->setGeometry(320, 40, 200, 20);
    cbNormalize_ = Named(new QCheckBox(QStringLiteral("Normalize"), page), "cbNormalize");
    cbNormalize_->setGeometry(320, 66, 200, 20);
    Label(page, QStringLiteral("Normalize to Peak %"), QPoint(320, 96));
    NormPercentage_ = Named(new QSpinBox(page), "NormPercentage");
    NormPercentage_->setGeometry(440, 92, 60, 22);
    NormPercentage_->setRange(50, 100);
    NormPercentage_->setValue(98);
    btnSetDefaults_ = Button(page, "btnSetDefaults", QStringLiteral("Set Defaults"), QRect(320, 180, 120, 24));
    connect(btnSetDefaults_, &QPushButton::clicked, this, &TDAEForm::SetDefaults);
    // The controls' column starts right of the widest caption in this system's font.
    int captions_right = 0;
    // Only direct children at x = 10 are captions of the left column; the label at 320 must not
    // push the controls aside.
    for (const QLabel* label : page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->x() == 10)
            captions_right = std::max(captions_right, label->geometry().right());
    // The column starts at 100 or 8 pixels after the widest caption: a caption ending at 118 moves
    // the controls to 126.
    const int column = std::max(100, captions_right + 8);
    for (QWidget* control : std::initializer_list<QWidget*>{comboDeviceType_, SpeedCombo_, cbSpeedCheck_,
                                                            comboCopyMode_, edBlockCount_})
        control->move(column, control->y());
    // The spin box cuts a stored count outside 1 to 50, and clamp keeps the mode on one of its
    // three entries.
    edBlockCount_->setValue(settings_.BlockCount);
    cbSpeedCheck_->setChecked(!settings_.IgnoreSpeed);
    comboCopyMode_->setCurrentIndex(std::clamp(settings_.CopyMode, 0, 2));
}

void TDAEForm::MakeCopyEncodePage() {
    QWidget* page = pages_[static_cast<int>(DAEPage::CopyEncode)];
    for (int i = 0; i < CheckItemCount; ++i) {
        const auto item = static_cast<CheckItem>(i);
        auto* box = new QCheckBox(CheckItemCaption(item), page);
        box->setObjectName(QStringLiteral("CheckItem%1").arg(i));
        // Six boxes to a column: box 7 is the second of the second column, at x = 8 + 200 and y =
        // 8 + 22.
        box->setGeometry(8 + i / 6 * 200, 8 + i % 6 * 22, 195, 20);
        check_boxes_[i] = box;
        // clicked is used and not toggled, because tsCopyEncodeShow ticks the boxes by code and
        // must not change pages by that.
        connect(box, &QCheckBox::clicked, this, [this, item] {
            // The boxes show the program's findings; a click shows where to settle one.
            tsCopyEncodeShow();
            const auto [where, focus] = SettlingPlace(item);
            ShowPage(where);
            if (focus)
                focus->setFocus();
        });
    }
    editFullDest_ = Named(new QLineEdit(page), "editFullDest");
    editFullDest_->setReadOnly(true);
    editFullDest_->setGeometry(8, 144, 595, 22);
    editFullDest_->installEventFilter(this);
    Messages_ = Named(new QListWidget(page), "Messages");
    Messages_->setGeometry(8, 172, 595, 112);
    // Makes a gauge with its four labels and fills the caller's array in the order percent, speed,
    // elapsed and remaining. ShowProgress and ClearStatus rely on that order. Row 0 stands at y =
    // 290, row 1 at 318.
    const auto progress_row = [page](const char* gauge_name, int row, QLabel** labels) {
        auto* gauge = Named(new QProgressBar(page), gauge_name);
        gauge->setGeometry(8, 290 + 28 * row, 300, 20);
        gauge->setTextVisible(false);
        for (int i = 0; i < 4; ++i) {
            labels[i] = new QLabel(page);
            labels[i]->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(
                                         (const char* const[]){"lblPercent", "lblSpeed", "lblTime", "lblRemaining"}[i]))
                                         .arg(row + 1));
            labels[i]->setGeometry(316 + 72 * i, 290 + 28 * row, 70, 20);
        }
        return gauge;
    };
    Gauge1_ = progress_row("Gauge1", 0, track_labels_);
    Read_Meter2_ = progress_row("Read_Meter2", 1, run_labels_);
    UpdateStatusTimer_ = new QTimer(this);
    UpdateStatusTimer_->setInterval(200);
    connect(UpdateStatusTimer_, &QTimer::timeout, this, &TDAEForm::UpdateStatusTimerTimer);
    CopyBtn_ = Button(page, "CopyBtn", QStringLiteral("Copy && Encode"), QRect(8, 350, 120, 26));
    // Needs both gauges and both label arrays, so it must stay below the two progress_row calls.
    ClearStatus();
    connect(CopyBtn_, &QPushButton::clicked, this, &TDAEForm::CopyBtnClick);
    btnAbort_ = Button(page, "btnAbort", QStringLiteral(" Abort Copy"), QRect(134, 350, 120, 26));
    btnAbort_->setEnabled(false);
    connect(btnAbort_, &QPushButton::clicked, this, &TDAEForm::btnAbortClick);
    cbPauseMusic_ = Named(new QCheckBox(QStringLiteral("Pause playing while copying and encoding"), page), "cbPauseMusic");
    cbPauseMusic_->setGeometry(270, 350, 330, 20);
    cbPauseMusic_->setChecked(settings_.Pause);
    connect(cbPauseMusic_, &QCheckBox::toggled, this, [this](bool on) { settings_.Pause = on; });
    cbEjectCD_ = Named(new QCheckBox(QStringLiteral("Eject CD when copy is complete"), page), "cbEjectCD");
    cbEjectCD_->setGeometry(270, 372, 330, 20);
    cbEjectCD_->setChecked(settings_.EjectCD);
    connect(cbEjectCD_, &QCheckBox::toggled, this, [this](bool on) { settings_.EjectCD = on; });
}

// Gives the page where a check item is settled and the control to focus there; a null control
// means that showing the page is enough. Items without a place of their own fall through to the
// encoder page.
std::pair<DAEPage, QWidget*> TDAEForm::SettlingPlace(CheckItem item) const {
    switch (item) {
    case CheckItem::ArtistNameOk: return {DAEPage::CopySetup, AlbumArtistEdit_};
    case CheckItem::AlbumNameOk: return {DAEPage::CopySetup, AlbumEdit_};
    case CheckItem::TracksSelected:
    case CheckItem::TrackTitlesEdited: return {DAEPage::CopySetup, CopyList_};
    case CheckItem::DiskFreeSpaceOk:
    case CheckItem::DestinationFolderExists: return {DAEPage::TargetLocation, dtTargetPath_};
    case CheckItem::DatabaseSetupOk:
    case CheckItem::AlbumCoverSaved: return {DAEPage::VLDatabase, database_page_->FirstViewBox()};
    case CheckItem::TrimSilenceSelected:
    case CheckItem::NormalizeSelected: return {DAEPage::ReaderSetup, nullptr};
    case CheckItem::MP3EncodingSelected:
    case CheckItem::Count: break;
    }
    return {DAEPage::EncoderSetup, nullptr};
}

void TDAEForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The rest is done for the first show alone, so showing the window again neither moves it nor
    // goes back to the first page.
    if (shown_once_)
        return;
    shown_once_ = true;
    if (parentWidget())
        CentreOnWindow(*this, *parentWidget());
    ShowPage(DAEPage::Intro);
    if (comboGenre_->count() == 0) {
        // Filling the box would select its first genre and pass that on. With the signal blocked,
        // disc_ gets just the final choice from the explicit SetGenre call, or an empty text when
        // "Other" is not in the list.
        QSignalBlocker block(comboGenre_);
        comboGenre_->addItems(GenreBoxNames(setup_.genre_names));
        comboGenre_->setCurrentIndex(comboGenre_->findText(QStringLiteral("Other")));
        disc_->SetGenre(comboGenre_->currentText());
    }
    // The drive is opened one tick later, so a slow drive does not hold up the first showing of
    // the window.
    StartupTimer_->start();
}

void TDAEForm::StartupTimerTimer() {
    // Stopping it makes the start-up tick happen once. The same timer is later free to poll the
    // encoder.
    StartupTimer_->stop();
    // From here on LockForCopy(false) may start the drive poll.
    startup_done_ = true;
    DevComboChange();
    PollDriveTimer_->start();
    LockForCopy(false);
}

bool TDAEForm::Polling() const { return PollDriveTimer_->isActive(); }

// Opens the drive chosen in the box and brings type, speeds and track list in line with it. It
// also runs from the start-up tick, as the selection made in the constructor was blocked.
void TDAEForm::DevComboChange() {
    const int busy = BeginBusy();
    disc_->OpenDrive(DevCombo_->currentIndex());
    // The index is asked back from disc_ and not taken from the box. A negative one means there is
    // no drive to show settings for.
    const int drive = disc_->DriveIndex();
    if (drive >= 0 && drive < static_cast<int>(settings_.DeviceTypes.size())) {
        // Showing the stored type is no choice by the user and must not be written back.
        QSignalBlocker block(comboDeviceType_);
        comboDeviceType_->setCurrentIndex(settings_.DeviceTypes[static_cast<size_t>(drive)]);
    }
    SpeedCombo_->clear();
    // Stands in the box while the speeds are being asked for, and is cleared again before the real
    // entries go in.
    if (!disc_->SpeedsKnown() && drive >= 0)
        SpeedCombo_->addItem(QStringLiteral("Detecting..."));
    const std::vector<CdSpeed> speeds = disc_->Speeds(!settings_.IgnoreSpeed);
    SpeedCombo_->clear();
    for (const CdSpeed& speed : speeds)
        SpeedCombo_->addItem(speed.text, speed.value);
    SpeedCombo_->setCurrentIndex(SpeedCombo_->count() > 0 ? 0 : -1);
    disc_->DisplayTOC(true);
    EndBusy(busy);
}

void TDAEForm::DisplayDAEMessage(const QString& text) {
    status_[1]->setText(u' ' + text);
    // An empty text clears the status line without adding an empty row to the message list. The
    // event log gets the text in either case.
    if (!text.isEmpty()) {
        Messages_->addItem(text);
        Messages_->scrollToBottom();
    }
    WriteEventLog(text);
}

// Panel 0 is the small left one; any other number means the right one, so no index can leave the
// array.
void TDAEForm::SetStatusText(int panel, const QString& text) { status_[panel == 0 ? 0 : 1]->setText(text); }

// Sets the window up for a run or frees it again. Polling stops during a run so that it does not
// disturb the reading, and comes back only once start-up is done. The copy page itself stays
// enabled, as the abort button on it must work.
void TDAEForm::LockForCopy(bool on) {
    copying_ = on;
    if (on)
        PollDriveTimer_->stop();
    else if (startup_done_)
        PollDriveTimer_->start();
    CloseDAEBtn_->setEnabled(!on);
    pages_[static_cast<int>(DAEPage::ReaderSetup)]->setEnabled(!on);
    btnSetDefaults_->setEnabled(!on);
    CopySetupPnl_->setEnabled(!on);
    DevCombo_->setEnabled(!on);
}

void TDAEForm::ShowTitles() {
    const DiscTitles& titles = disc_->Titles();
    {
        // titles refers to the disc's own data. Without the blockers each field set here would be
        // written back to it and count as an edit while the rest is still being read.
        const QSignalBlocker b1(AlbumArtistEdit_), b2(AlbumEdit_), b3(YearEdit_), b4(comboGenre_), b5(CopyList_);
        AlbumArtistEdit_->setText(titles.artist);
        AlbumEdit_->setText(titles.album);
        YearEdit_->setText(QString::number(titles.year));
        // A genre that is not in the box gives -1 as well, which shows no genre.
        comboGenre_->setCurrentIndex(titles.genre.isEmpty() ? -1 : comboGenre_->findText(titles.genre));
        CopyList_->clear();
        const QList<QPixmap> icons =
            LoadIconStrip(setup_.program_folder + u'/' + StateIconFileName(1), ListIconPixels(1));
        for (const CopyRow& row : titles.rows) {
            auto* item = new QTreeWidgetItem(CopyList_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
            if (icons.size() > 1)
                item->setIcon(0, icons[1]);
            item->setText(0, QString::asprintf("%.2d", row.number));
            item->setText(1, row.title);
            item->setText(2, row.artist);
            // A data track is no music: marked so, in place of an audio size.
            item->setText(3, row.audio ? TrackFileSizeText(row.length) : QStringLiteral("Data track"));
            item->setText(4, FramesToTimeStr(row.start, false));
            item->setText(5, FramesToTimeStr(row.length, false));
            item->setSelected(row.selected);
        }
        // F2 needs a current row to edit. NoUpdate makes the first row current without touching
        // the selection restored above.
        if (QTreeWidgetItem* first = CopyList_->topLevelItem(0))
            CopyList_->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    }
    if (CopyList_->topLevelItemCount() > 0 && CopyList_->isVisible())
        CopyList_->setFocus();
}

int TDAEForm::TrackRowCount() const { return CopyList_->topLevelItemCount(); }

// The fields' change events hand the texts to the disc side, which marks them edited.
void TDAEForm::SetAlbumArtist(const QString& artist) { AlbumArtistEdit_->setText(artist); }

void TDAEForm::SetAlbumTitle(const QString& album) { AlbumEdit_->setText(album); }

QStringList TDAEForm::GenreNames() const {
    QStringList names;
    for (int i = 0; i < comboGenre_->count(); ++i)
        names << comboGenre_->itemText(i);
    return names;
}

int TDAEForm::SelectedGenre() const { return comboGenre_->currentIndex(); }

void TDAEForm::SelectGenre(int index) { comboGenre_->setCurrentIndex(index); }

void TDAEForm::SetTrackTitle(int row, const QString& title) {
    disc_->SetRowTitle(row, title);
    // The row is checked against the list here, as the caller's number may not fit the disc now
    // shown.
    if (row >= 0 && row < TrackRowCount())
        ShowRowText(row);
}

void TDAEForm::SetTrackArtist(int row, const QString& artist) {
    disc_->SetRowArtist(row, artist);
    if (row >= 0 && row < TrackRowCount())
        ShowRowText(row);
}

void TDAEForm::SetTitlesEdited() {
    disc_->SetTitlesEdited();
    // The folder path contains artist and album, and the checklist reads the folder field, so the
    // path is renewed first.
    SetTargetDir();
    tsCopyEncodeShow();
}

// The list has one item for each title row, in the same order, as ShowTitles builds it; a missing
// item therefore also keeps the index out of the vector. The signal is blocked because setText
// raises itemChanged.
void TDAEForm::ShowRowText(int row) {
    if (QTreeWidgetItem* item = CopyList_->topLevelItem(row)) {
        const QSignalBlocker block(CopyList_);
        item->setText(1, disc_->Titles().rows[static_cast<size_t>(row)].title);
        item->setText(2, disc_->Titles().rows[static_cast<size_t>(row)].artist);
    }
}

void TDAEForm::ShowTracksPage() {
    // On the introduction page the user is left to begin by himself; from any other page the track
    // list is brought up.
    if (CurrentPage() != DAEPage::Intro)
        ShowPage(DAEPage::CopySetup);
}

void TDAEForm::ShowPage(DAEPage page) { pgcDAE_->setCurrentIndex(static_cast<int>(page)); }

DAEPage TDAEForm::CurrentPage() const { return static_cast<DAEPage>(pgcDAE_->currentIndex()); }

void TDAEForm::PageChanged(int index) {
    const auto page = static_cast<DAEPage>(index);
    const auto left = static_cast<DAEPage>(previous_page_);
    previous_page_ = index;
    // The drive box moves to the page that shows it.
    if (page == DAEPage::CopySetup || page == DAEPage::ReaderSetup) {
        // A change of parent hides a widget and makes its position count from the new page, so
        // geometry and show must follow.
        DevCombo_->setParent(pages_[index]);
        // On the reader page it ends before the options' column.
        const int height = std::max(22, DevCombo_->minimumSizeHint().height());
        if (page == DAEPage::CopySetup)
            DevCombo_->setGeometry(72, 37, 300, height);
        else
            DevCombo_->setGeometry(comboDeviceType_->x(), 35, cbTrimSilence_->x() - 8 - comboDeviceType_->x(), height);
        DevCombo_->show();
    }
    // Artist or album may have changed on the page just left. This comes before the copy page's
    // checklist, which reads the path set here.
    if (left == DAEPage::CopySetup && page != DAEPage::CopySetup)
        SetTargetDir();
    if (page == DAEPage::VLDatabase)
        database_page_->Show();
    if (page == DAEPage::CopyEncode) {
        // Titles are saved before the checklist is worked out, so the copy page starts from what
        // is stored.
        disc_->SaveCDInfo();
        tsCopyEncodeShow();
    }
    pages_[index]->setFocus();
}

// Keeps the tree, tree_selection_ and the free-space figure together. For a folder that does not
// exist it returns early, and all three stay as they were.
void TDAEForm::SelectTreeFolder(const QString& folder) {
    QString path = QDir::cleanPath(folder);
    if (!QDir(path).exists())
        return;
    tree_selection_ = path;
    const QModelIndex index = folders_->index(path);
    if (index.isValid()) {
        // Moving the tree by code would otherwise run the handler that makes the folder the new
        // base.
        const QSignalBlocker block(dtTargetPath_->selectionModel());
        dtTargetPath_->setCurrentIndex(index);
        dtTargetPath_->scrollTo(index);
    }
    // Without a function to ask, the free space counts as 0.
    const qint64 bytes = setup_.free_bytes ? setup_.free_bytes(path) : 0;
    target_free_mb_ = FreeMegabytes(bytes);
    WaveSpace_->setText(FreeSpaceText(target_free_mb_));
    WaveSpace_->setStyleSheet(target_free_mb_ >= LowFreeSpaceMB ? QStringLiteral("color: black")
                                                                 : QStringLiteral("color: red"));
}

// Lets TargetDirPath work out the folder from base, present path, artist and album, then reads it
// back through FieldPath. target_folder_ thus gets the same cleaned, absolute path that the other
// checks see.
void TDAEForm::SetTargetDir() {
    TargetFolderName_->setText(TargetDirPath(base_folder_, FieldPath(), AlbumArtistEdit_->text(),
                                             AlbumEdit_->text()));
    target_folder_ = FieldPath();
}

void TDAEForm::UpdateCreateTargetBtn() {
    const QString path = FieldPath();
    CreateTargetBtn_->setEnabled(!path.isEmpty() && !QDir(path).exists());
}

// Gathers the state of the other pages into CopyConditions and shows the result; no tick is kept
// in the boxes themselves. It must be called again after a change that matters to one of the
// items.
void TDAEForm::tsCopyEncodeShow() {
    CopyConditions conditions;
    conditions.target_free_mb = target_free_mb_;
    const QString destination = FieldPath();
    conditions.destination_exists = !destination.isEmpty() && QDir(destination).exists();
    conditions.any_view_ticked = database_page_->AnyViewTicked();
    conditions.cover_saved = database_page_->Cover().CoverSaved() == 1;
    conditions.trim_silence = cbTrimSilence_->isChecked();
    conditions.normalize = cbNormalize_->isChecked();
    conditions.mp3_encoding = settings_.EnableMP3;
    checklist_ = ComputeChecklist(disc_->Titles(), conditions);
    // setChecked raises toggled but not clicked, so the boxes' handlers do not run.
    for (int i = 0; i < CheckItemCount; ++i)
        check_boxes_[i]->setChecked(checklist_.ticked[static_cast<size_t>(i)]);
    CopyBtn_->setEnabled(checklist_.CopyEnabled());
    editFullDest_->setText(TargetFolderName_->text());
}

// Works through the widgets, whose handlers carry block count, read mode, speed checking and drive
// type into settings_. Setting the speed box by code does not raise activated, so the drive's
// speed is not changed.
void TDAEForm::SetDefaults() {
    comboCopyMode_->setCurrentIndex(0);
    edBlockCount_->setValue(10);
    cbSpeedCheck_->setChecked(false);
    comboDeviceType_->setCurrentIndex(0);
    SpeedCombo_->setCurrentIndex(SpeedCombo_->count() > 0 ? 0 : -1);
    cbTrimSilence_->setChecked(false);
    cbNormalize_->setChecked(false);
    NormPercentage_->setValue(98);
}

// Serves both the menu and the Ctrl keys. In the list the disc side changes the selected rows and
// every row is then shown anew; a target that is neither the list nor a text field, or is null, is
// ignored.
void TDAEForm::ApplyOperation(QWidget* target, TextOperation operation) {
    if (target == CopyList_) {
        disc_->ApplyToSelectedRows(operation);
        for (int i = 0; i < CopyList_->topLevelItemCount(); ++i)
            ShowRowText(i);
    } else if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        // The field's change event marks the titles edited.
        edit->setText(ApplyTextOperation(operation, edit->text()));
    }
}

// Column 2 edits the track artist, any other value the title. The current row is used, else the
// first selected one; with neither, nothing happens.
void TDAEForm::EditTrackList(int column) {
    QTreeWidgetItem* item = CopyList_->currentItem();
    if (!item && !CopyList_->selectedItems().isEmpty())
        item = CopyList_->selectedItems().front();
    if (!item)
        return;
    in_place_row_ = CopyList_->indexOfTopLevelItem(item);
    const int tag = column == 2 ? 1 : 0;
    in_place_edit_->setProperty("tag", tag);
    // With the starting widths of 60 and 210, the title begins at 60 and the artist at 270, before
    // the list's own offset is added.
    int left = CopyList_->columnWidth(0);
    if (tag == 1)
        left += CopyList_->columnWidth(1);
    const QRect row = CopyList_->visualItemRect(item);
    // The viewport begins below the heading row, so its position is mapped to the panel and not
    // the list's own.
    const QPoint list_top = CopyList_->viewport()->mapTo(CopySetupPnl_, QPoint(0, 0));
    {
        // in_place_row_ is already set, so the change signal would write the row's text back as if
        // it had been typed.
        const QSignalBlocker block(in_place_edit_);
        in_place_edit_->setText(item->text(tag == 1 ? 2 : 1));
    }
    in_place_edit_->setGeometry(CopyList_->x() + left + 8, list_top.y() + row.top() + 3,
                                QFontMetrics(font()).horizontalAdvance(in_place_edit_->text()) + 10, row.height());
    in_place_edit_->show();
    in_place_edit_->raise();
    in_place_edit_->setFocus();
}

void TDAEForm::InPlaceEditExit() {
    // Leaving the editor can arrive here more than once, by a key and by the loss of focus; the
    // later calls end here.
    if (in_place_edit_->isHidden() || in_place_row_ < 0)
        return;
    const int row = in_place_row_;
    // While typing, the row follows the text as it stands. The blanks at both ends are taken off
    // only now, so that a blank between two words can be typed.
    const QString text = in_place_edit_->text().trimmed();
    if (in_place_edit_->property("tag").toInt() == 0)
        disc_->SetRowTitle(row, text);
    else
        disc_->SetRowArtist(row, text);
    ShowRowText(row);
    // Reset before hide, since hiding the focused editor raises FocusOut, which calls this method
    // again.
    in_place_row_ = -1;
    in_place_edit_->hide();
    if (QTreeWidgetItem* item = CopyList_->topLevelItem(row))
        CopyList_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

// Setting the text raises textChanged, which passes the new artist to disc_.
void TDAEForm::TransposeBtnClick() { AlbumArtistEdit_->setText(TransposeNames(AlbumArtistEdit_->text())); }

void TDAEForm::CopyListColumnClick(int column) {
    QTreeWidgetItem* heading = CopyList_->headerItem();
    if (column == 0) {
        // The heading names what the next click does. "All" ticks every row and turns to "Clear";
        // "Clear" unticks them and turns to "All".
        const bool tick = heading->text(0) == QStringLiteral("All");
        disc_->SetAllTicked(tick);
        heading->setText(0, tick ? QStringLiteral("Clear") : QStringLiteral("All"));
        // SetAllTicked has already changed the disc side, so the items are changed without
        // reporting each one again.
        const QSignalBlocker block(CopyList_);
        for (int i = 0; i < CopyList_->topLevelItemCount(); ++i)
            CopyList_->topLevelItem(i)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
        return;
    }
    const QTreeWidgetItem* first = CopyList_->topLevelItem(0);
    // After the first click of the run, the first row decides: if it is selected the selection is
    // cleared, otherwise all rows are selected. An empty list counts as not selected.
    const bool select = first_heading_click_in_run || !first || !first->isSelected();
    first_heading_click_in_run = false;
    SelectAllTracks(select);
}

void TDAEForm::SelectAllTracks(bool select) {
    if (select)
        CopyList_->selectAll();
    else
        CopyList_->clearSelection();
}

// Handles the mouse, focus and key events of the watched controls. Returning true ends an event
// here, returning false lets the control handle it, so each branch decides whether the normal
// behaviour still follows.
bool TDAEForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->property("page").isValid()) {
        ShowPage(static_cast<DAEPage>(watched->property("page").toInt()));
        return true;
    }
    // The edit is stored however the focus is lost, and the editor still gets the event for its
    // own clean-up.
    if (watched == in_place_edit_ && event->type() == QEvent::FocusOut) {
        InPlaceEditExit();
        return false;
    }
    if (watched == AlbumArtistEdit_ && event->type() == QEvent::FocusOut)
        TransposeBtn_->setText(TransposeCaption(AlbumArtistEdit_->text()));
    if (watched == editFullDest_ && event->type() == QEvent::MouseButtonPress) {
        ShowPage(DAEPage::TargetLocation);
        TargetFolderName_->setFocus();
        return true;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    const bool text_field = watched == AlbumArtistEdit_ || watched == AlbumEdit_ || watched == in_place_edit_;
    TextOperation operation{};
    // Qt first sends a ShortcutOverride for such a key. Accepting it brings the key here as a
    // KeyPress instead of setting off a shortcut, and the operation runs on the KeyPress alone, so
    // once for each stroke.
    if ((text_field || watched == CopyList_) && control && TextOperationOfKey(key->key(), operation)) {
        if (event->type() == QEvent::KeyPress)
            ApplyOperation(qobject_cast<QWidget*>(watched), operation);
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    if (watched == CopyList_) {
        if (key->key() == Qt::Key_F2) {
            EditTrackList(1);
            return true;
        }
        if (control && key->key() == Qt::Key_A) {
            SelectAllTracks(true);
            return true;
        }
        // Other keys go to the list itself, which moves through the rows with them.
        return false;
    }
    if (watched == in_place_edit_) {
        // F2 in the title goes on to the artist of the same track. The title is stored first,
        // because both use the one editor.
        if (key->key() == Qt::Key_F2 && in_place_edit_->property("tag").toInt() == 0) {
            InPlaceEditExit();
            CopyList_->setCurrentItem(CopyList_->currentItem());
            EditTrackList(2);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Up ||
            key->key() == Qt::Key_Down) {
            // Moving the focus already ends the edit through FocusOut. The call below then finds
            // no row and returns, and does the work itself if the editor had no focus to lose.
            CopyList_->setFocus();
            InPlaceEditExit();
            return true;
        }
    }
    if (watched == TargetFolderName_ && key->key() == Qt::Key_Escape) {
        pages_[static_cast<int>(DAEPage::TargetLocation)]->setFocus();
        return true;
    }
    // A full field would refuse a fifth digit, so the character right of the cursor is removed
    // first. With the cursor before "1998", typing 2 leaves "998" and then gives "2998". A
    // selection is left alone, as typing replaces it anyway.
    if (watched == YearEdit_ && !key->text().isEmpty() && key->text()[0].isPrint() && YearEdit_->text().size() >= 4 &&
        !YearEdit_->hasSelectedText())
        YearEdit_->del();  // overtype
    // Typed titles are made valid for file names; the path field takes a path as typed.
    if (text_field && key->text().size() == 1 && key->text()[0].isPrint() && !control) {
        const QChar typed = key->text()[0];
        const QChar safe = SafeFileNameChar(typed);
        // The replacement is inserted and the key stops here, so the typed character never reaches
        // the field. Characters that are fit as they are take the normal way.
        if (safe != typed) {
            static_cast<QLineEdit*>(watched)->insert(QString(safe));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDAEForm::CopyBtnClick() {
    // tsCopyEncodeShow can enable the button while a run is going on, so the state is tested and
    // not just the button.
    if (copying_)
        return;
    if (disc_->TitlesEdited())
        disc_->SaveCDInfo();
    const auto& rows = disc_->Titles().rows;
    if (std::none_of(rows.begin(), rows.end(), [](const CopyRow& row) { return row.ticked; })) {
        DisplayDAEMessage(QStringLiteral("No tracks selected for copying !"));
        ShowPage(DAEPage::CopySetup);
        return;
    }
    // FindNextTrack begins one row after this index, so -1 makes it begin at row 0.
    current_track_index_ = -1;
    if (FindNextTrack() < 0) {
        // Data tracks cannot be copied as audio: said, and nothing is started.
        DisplayDAEMessage(QStringLiteral("The tracks selected are data tracks: nothing to copy"));
        return;
    }
    // The last of the checks that can refuse. Up to here nothing is locked or reset, so each can
    // simply return.
    if (!disc_->Reader()) {
        DisplayDAEMessage(QStringLiteral("No CD in drive"));
        return;
    }
    btnAbort_->setEnabled(true);
    CopyBtn_->setEnabled(false);
    copy_aborted_ = false;
    run_ms_ = 0;
    run_frames_done_ = 0;
    // The run's gauge counts frames and not tracks, so a long track moves it further than a short
    // one.
    int total = 0;
    for (const CopyRow& row : rows)
        if (row.ticked && row.audio)
            total += row.length;
    // A maximum of 0 would turn the bar into a busy indicator, hence at least 1.
    Read_Meter2_->setRange(0, std::max(total, 1));
    Read_Meter2_->setValue(0);
    failed_encodes_.clear();
    const CopyPlayerControl& player = setup_.player;
    // The player is paused only if it is playing, and the flag remembers that it was done here.
    // CopyNextTrack resumes it only then, so music the user had paused stays paused.
    if (cbPauseMusic_->isChecked() && player.playing && player.playing()) {
        player_paused_by_copy_ = true;
        player.pause_button();
    }
    // Locked before the first track starts, so drive and titles cannot be changed under a running
    // extraction.
    LockForCopy(true);
    CopyTrack(FindNextTrack());
}

// Looks for the next ticked audio row after the current one. With rows 0 and 2 ticked and audio,
// it gives 0, then 2, then -1 for the end.
int TDAEForm::FindNextTrack() const {
    const auto& rows = disc_->Titles().rows;
    for (int i = current_track_index_ + 1; i < static_cast<int>(rows.size()); ++i)
        if (rows[static_cast<size_t>(i)].ticked && rows[static_cast<size_t>(i)].audio)
            return i;
    return -1;
}

// Starts one track and returns at once; the extraction reports its end to TriggerStop. row_index
// must come from FindNextTrack, as it is used without a check.
void TDAEForm::CopyTrack(int row_index) {
    const CopyRow& row = disc_->Titles().rows[static_cast<size_t>(row_index)];
    Gauge1_->setRange(0, std::max(row.length, 1));
    Gauge1_->setValue(0);
    current_track_index_ = row_index;
    // The folder is worked out again for each track and fixed in target_folder_, which the later
    // steps of this track use.
    SetTargetDir();
    if (!QDir().mkpath(target_folder_)) {
        DisplayDAEMessage(QStringLiteral("Cannot create folder ") + target_folder_);
        return;  // the run stands until Abort
    }
    // Track 3 becomes "03", so files sort in track order by name.
    const QString number = QStringLiteral("%1").arg(row.number, 2, 10, QChar(u'0'));
    TrackNameParts parts{AlbumArtistEdit_->text().trimmed(), row.artist.trimmed(), AlbumEdit_->text().trimmed(),
                         number + u' ' + row.title};
    track_file_name_ = MakeTrackFileName(parts, setup_.title_sources);
    work_wave_path_ = target_folder_ + u'/' + QString::fromLatin1(WorkWaveName);
    // Removes a work file left by an earlier track or run.
    QFile::remove(work_wave_path_);
    track_peak_ = 0;
    TrackExtractionJob job;
    job.device = disc_->Reader()->Device();
    job.start = row.start;
    job.length = row.length;
    job.mode = static_cast<CdAudioExtractor::Mode>(std::clamp(comboCopyMode_->currentIndex(), 0, 2));
    job.work_file = work_wave_path_;
    // The track clock starts anew, so the last update must go back to 0 with it; run_ms_ grows by
    // the difference of the two.
    track_clock_.start();
    last_update_ms_ = 0;
    extraction_.Start(job);
    UpdateStatusTimer_->start();
    // Number and title go in with one call of arg, so a percent sign and digit inside a title is
    // not taken for a place to fill.
    DisplayDAEMessage(QStringLiteral("Copying Track %1 : \"%2 %3\"").arg(row_index + 1, 2, 10, QChar(u'0')).arg(number, row.title));
}

void TDAEForm::ShowProgress(QProgressBar* gauge, QLabel* const* labels, qint64 elapsed_ms) {
    const int value = gauge->value();
    const int maximum = gauge->maximum();
    labels[0]->setText(QString::asprintf("%.0f %%", maximum > 0 ? value * 100.0 / maximum : 0.0));
    const double seconds = static_cast<double>(elapsed_ms) / 1000.0;
    // 176400 bytes a second is the playing rate of an audio CD: 44100 samples, two channels, two
    // bytes. 750 frames of 2352 bytes, ten seconds of music, read in 2 seconds give 5.0 X.
    labels[1]->setText(QString::asprintf("%.1f X", seconds > 0 ? value * double{CdFrameBytes} / seconds / 176400.0 : 0.0));
    labels[2]->setText(SecsToTimeStr(elapsed_ms / 1000, 4));
    // Before the first frame there is nothing to estimate from.
    const qint64 remaining = value > 0 ? static_cast<qint64>(std::llround(static_cast<double>(elapsed_ms) * maximum / value)) - elapsed_ms : 0;
    // The line above assumes a steady pace: 300 of 1200 frames after 10 seconds means 40 in all,
    // so 30 remain.
    labels[3]->setText(SecsToTimeStr(remaining / 1000, 4));
}

void TDAEForm::UpdateStatusTimerTimer() {
    if (!extraction_.Running())
        return;
    const qint64 elapsed = track_clock_.elapsed();
    // Adds the time since the last tick only. Time spent encoding between tracks is thus left out
    // of the run's speed and estimate.
    run_ms_ += elapsed - last_update_ms_;
    last_update_ms_ = elapsed;
    const int frames = extraction_.FramesRead();
    // Finished tracks plus the present one. The min matters because a progress bar ignores a value
    // beyond its maximum instead of cutting it.
    Read_Meter2_->setValue(std::min(Read_Meter2_->maximum(), run_frames_done_ + frames));
    Gauge1_->setValue(std::min(Gauge1_->maximum(), frames));
    ShowProgress(Gauge1_, track_labels_, elapsed);
    ShowProgress(Read_Meter2_, run_labels_, run_ms_);
}

// Called when an extraction ends for whatever reason. Abort and error are dealt with first, so the
// rest can count on a complete work file and a valid current_track_index_.
void TDAEForm::TriggerStop(const TrackExtractionResult& result) {
    UpdateStatusTimer_->stop();
    if (copy_aborted_ || result.aborted) {
        QFile::remove(work_wave_path_);
        return;  // the abort has ended the run
    }
    if (!result.error.isEmpty()) {
        WriteEventLog(result.error);
        QFile::remove(work_wave_path_);
        EndRun(QStringLiteral("There where errors, copy not completed."));
        return;
    }
    const CopyRow& row = disc_->Titles().rows[static_cast<size_t>(current_track_index_)];
    // Added only after success; the progress timer counts from this base for the next track.
    run_frames_done_ += row.length;
    Gauge1_->setValue(Gauge1_->maximum());
    track_labels_[0]->setText(QStringLiteral("100 %"));
    track_labels_[3]->setText(SecsToTimeStr(0, 4));
    track_peak_ = result.peak;
    try {
        // This start value is passed on when silence is not trimmed; otherwise FindSoundRange
        // replaces it.
        SoundRange range{0, -1};
        if (cbTrimSilence_->isChecked()) {
            DisplayDAEMessage(QStringLiteral("Trimming silence at track ends"));
            range = FindSoundRange(work_wave_path_);
        }
        if (cbNormalize_->isChecked() || cbTrimSilence_->isChecked()) {
            if (cbNormalize_->isChecked())
                DisplayDAEMessage(QStringLiteral("Scanning for peak"));
            // Trimming and normalizing are done in one call, with the options telling which are
            // wanted. The callback's percentage is scaled to the gauge, whose maximum is the
            // track's length in frames.
            const NormalizeOutcome outcome = NormalizeWorkFile(
                work_wave_path_, range, track_peak_,
                {cbTrimSilence_->isChecked(), cbNormalize_->isChecked(), NormPercentage_->value()},
                [this](int percent) { Gauge1_->setValue(Gauge1_->maximum() * percent / 100); });
            if (!outcome.message.isEmpty())
                DisplayDAEMessage(outcome.message);
            // The record made later gets the peak that this step reports, not the one from the
            // extraction.
            track_peak_ = outcome.peak;
        }
    } catch (const AudioError& error) {
        WriteEventLog(QString::fromLocal8Bit(error.what()));
        EndRun(QStringLiteral("There where errors, copy not completed."));
        return;
    }
    Gauge1_->setValue(0);
    if (encoder_page_->Encoding()) {
        EncodeNewFile(work_wave_path_);  // the run goes on when the encoder has ended
        return;
    }
    const QString final_path = target_folder_ + u'/' + track_file_name_ + QStringLiteral(".wav");
    // QFile::rename does not replace an existing file, so an older copy of the track is removed
    // first. The final name appears only after extraction and processing are done.
    QFile::remove(final_path);
    if (!QFile::rename(work_wave_path_, final_path)) {
        DisplayDAEMessage(QStringLiteral("Cannot rename ") + work_wave_path_ + QStringLiteral(" to ") + final_path);
        EndRun(QStringLiteral("There where errors, copy not completed."));
        return;
    }
    copied_files_ << final_path;
    // The record is made once the file has its final name, and only queued. The library gets the
    // records together when the run ends.
    if (const QString record = MakeDatabaseRecord(final_path); !record.isEmpty()) {
        library_records_ << record;
        records_pending_ = true;
    }
    CopyNextTrack();
}

// Takes the next ticked audio track, or ends the run when there is none. Tracks whose encoding
// failed do not stop the run and are named in the closing message.
void TDAEForm::CopyNextTrack() {
    const int next = FindNextTrack();
    if (next >= 0) {
        CopyTrack(next);
        return;
    }
    Read_Meter2_->setValue(Read_Meter2_->maximum());
    run_labels_[0]->setText(QStringLiteral("100 %"));
    run_labels_[3]->setText(SecsToTimeStr(0, 4));
    if (failed_encodes_.isEmpty())
        EndRun(QStringLiteral("Copy completed without any errors."));
    else
        EndRun(QStringLiteral("Copy completed, but MP3 encoding failed for: \"") + failed_encodes_.join(QStringLiteral("\", \"")) +
               QStringLiteral("\" (kept as WAV files)"));
    // Only a complete run resumes the player; after an abort or an error it stays paused.
    if (player_paused_by_copy_) {
        // The same button pauses and resumes, so it is pressed only if the player is still paused.
        // The user may have resumed it during the run.
        if (setup_.player.paused())
            setup_.player.pause_button();
        player_paused_by_copy_ = false;
    }
    // Comes after EndRun, which has unlocked the window and passed on the records.
    if (cbEjectCD_->isChecked())
        disc_->EjectOrLoad();
}

// The common end of a complete or failed run, though not of an abort. Tracks finished before an
// error are still added to the library by the last call.
void TDAEForm::EndRun(const QString& message) {
    DisplayDAEMessage(message);
    btnAbort_->setEnabled(false);
    CopyBtn_->setEnabled(true);
    current_track_index_ = -1;
    LockForCopy(false);
    AddPendingRecords();
}

void TDAEForm::ClearStatus() {
    Gauge1_->setValue(0);
    Read_Meter2_->setValue(0);
    const QString texts[] = {QStringLiteral("0 %"), QStringLiteral("0 X"), QStringLiteral("0:00"), QStringLiteral("0:00")};
    for (int i = 0; i < 4; ++i) {
        track_labels_[i]->setText(texts[i]);
        run_labels_[i]->setText(texts[i]);
    }
}

void TDAEForm::btnAbortClick() {
    if (!copying_)
        return;
    // Set before the extraction is told to stop, so that TriggerStop sees it and neither reports
    // an error nor goes on to the next track.
    copy_aborted_ = true;
    current_track_index_ = -1;
    btnAbort_->setEnabled(false);
    DisplayDAEMessage(QStringLiteral("Aborting copy, please wait ......"));
    UpdateStatusTimer_->stop();
    extraction_.Abort();
    encoder_polling_ = false;
    // During a run this timer can only be polling the encoder, so it is stopped along with the
    // flag.
    StartupTimer_->stop();
    encoder_.Terminate();
    status_[1]->clear();
    DisplayDAEMessage(QStringLiteral("Copy aborted by user"));
    // While the extraction still runs it may be writing the work file; TriggerStop removes that
    // file when the end is reported. Otherwise nothing else would do it, so it is done here.
    if (!extraction_.Running())
        RemoveWorkFiles();
    ClearStatus();
    CopyBtn_->setEnabled(true);
    CloseDAEBtn_->setEnabled(true);
    LockForCopy(false);
    // Tracks finished before the abort are kept and still go into the library.
    AddPendingRecords();
}

void TDAEForm::RemoveWorkFiles() {
    if (work_wave_path_.isEmpty())
        return;
    QFile::remove(work_wave_path_);
    const QFileInfo work(work_wave_path_);
    // The encoder writes beside the work file under the same base name: "Temp.wav" has "Temp.mp3",
    // the name LameArguments gives it.
    QFile::remove(work.path() + u'/' + work.completeBaseName() + QStringLiteral(".mp3"));
}

// Ends a run without the user and closes the window. Stop comes before the removal, as the abort
// can return while the extraction is still running. copying_ is false by then, so closeEvent does
// not refuse.
void TDAEForm::CloseAtRunEnd() {
    if (copying_) {
        btnAbortClick();
        extraction_.Stop();
        RemoveWorkFiles();
    }
    close();
}

// Winds the window up in a fixed order: records and titles are saved while disc and fields are
// still there, then the drive is closed, and the settings are gathered before they are written.
void TDAEForm::FormHide() {
    PollDriveTimer_->stop();
    AddPendingRecords();
    disc_->SaveCDInfo();
    disc_->CloseDrive();
    // Without a drive the index is negative, and 0 is stored in its place.
    settings_.DeviceID = std::max(disc_->DriveIndex(), 0);
    settings_.IgnoreSpeed = !cbSpeedCheck_->isChecked();
    settings_.BlockCount = edBlockCount_->value();
    settings_.CopyMode = comboCopyMode_->currentIndex();
    settings_.UseCDText = disc_->UseCDText();
    if (setup_.main_ini) {
        try {
            settings_.Write(*setup_.main_ini);
        } catch (const FileError& error) {
            // A failed write is logged and does not keep the window from closing.
            WriteEventLog(QString::fromLocal8Bit(error.what()));
        }
    }
    Messages_->clear();
}

void TDAEForm::closeEvent(QCloseEvent* event) {
    // During a copy, closing means aborting: the request is refused and the window stays. The next
    // request finds copying_ false and closes it.
    if (copying_) {
        btnAbortClick();
        event->ignore();
        return;
    }
    // closed_ lets the winding up run once, even if further close events arrive.
    if (!closed_) {
        closed_ = true;
        FormHide();
    }
    event->accept();
}
