/*
 * Lets the user pick folders from a tree into a ticked list, choose where titles come from, and
 * run a search over the result. paths_ holds the real list and SearchPaths is redrawn from it by
 * ShowPaths, while the title controls are copied into sources_ by SearchCriteriaChange. The
 * constructor builds the controls; the first showEvent fills them through SetupForm, which must
 * precede any search or save. SearchBtnClick hands paths and settings to search_, which reports
 * back through the window methods at the end. A successful search marks the dialog accepted but
 * leaves it open until it is closed.
 */
#include "library/ui/TSearchPathsForm.h"

#include "library/EventLog.h"
#include "library/ExplorerPlaces.h"
#include "library/TitleSourceRows.h"
#include "library/ui/WidgetHelpers.h"
#include "library/ui/WindowPlacement.h"
#include "platform/DriveTable.h"
#include "platform/FileError.h"
#include "platform/FolderListing.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Tree items show just a folder's name, so the full path travels with the item under this role.
constexpr int kPathRole = Qt::UserRole;
constexpr int kSearchHelpTopic = 8000;
constexpr int kTitlesHelpTopic = 8100;
const char* const kRowNames[TitleSourceRowCount] = {"Album Artist", "Track Artist", "Album Title", "Track Title"};

// The tree's form of a folder: a drive root without its "/" (but "/" itself).
QString TreeForm(QString path) {
    // "C:/" becomes "C:" and "/media/disc/" becomes "/media/disc", so paths from different sources
    // compare equal. The size test keeps "/" from turning into an empty string, which would read
    // as no selection.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Roots already end in a slash: "C:/" and "Music" give "C:/Music", while "C:/Music" and "Jazz"
// need one put between them.
QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace

TSearchPathsForm::TSearchPathsForm(LibraryDatabase& db, ScanServices& services, LibraryVolumes& volumes,
                                   TitleSources& sources, MessageDialog& dialog, const QString& search_paths_file,
                                   Hooks hooks, QWidget* parent)
    : QDialog(parent), db_(db), sources_(sources), dialog_(dialog), search_paths_file_(search_paths_file),
      hooks_(std::move(hooks)), search_(db, services, volumes, *this) {
    setObjectName(QStringLiteral("SearchPathsForm"));
    setWindowTitle(QStringLiteral("Music File Search"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);
    setProperty("HelpContext", kSearchHelpTopic);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 0);
    SearchPanel = new QWidget(this);
    SearchPanel->setObjectName(QStringLiteral("SearchPnl"));
    column->addWidget(SearchPanel, 1);
    auto* grid = new QGridLayout(SearchPanel);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* explorer = new QGroupBox(QStringLiteral("Explorer"), SearchPanel);
    auto* explorer_column = new QVBoxLayout(explorer);
    MusicPathSelect = new QTreeWidget(explorer);
    MusicPathSelect->setObjectName(QStringLiteral("MusicPathSelect"));
    MusicPathSelect->setHeaderHidden(true);
    MusicPathSelect->setContextMenuPolicy(Qt::NoContextMenu);
    explorer_column->addWidget(MusicPathSelect, 1);
    AddBtn = new QPushButton(QStringLiteral("Add  to Search List =>"), explorer);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setEnabled(false);
    explorer_column->addWidget(AddBtn);
    grid->addWidget(explorer, 0, 0);

    auto* list_box = new QGroupBox(QStringLiteral("Search Paths"), SearchPanel);
    auto* list_column = new QVBoxLayout(list_box);
    SearchPaths = new QListWidget(list_box);
    SearchPaths->setObjectName(QStringLiteral("SearchPaths"));
    list_column->addWidget(SearchPaths, 1);
    auto* list_buttons = new QHBoxLayout;
    // The buttons stand from left to right in the order of these calls.
    const auto small_button = [list_box, list_buttons](const QString& text, const QString& name) {
        auto* button = new QPushButton(text, list_box);
        button->setObjectName(name);
        list_buttons->addWidget(button);
        return button;
    };
    QPushButton* help = small_button(QStringLiteral("?"), QStringLiteral("HelpBtn"));
    UpBtn = small_button(QStringLiteral("Up"), QStringLiteral("UpBtn"));
    DnBtn = small_button(QStringLiteral("Dn"), QStringLiteral("DnBtn"));
    DeleteBtn = small_button(QStringLiteral("X"), QStringLiteral("DeleteBtn"));
    CloseBtn = small_button(QStringLiteral("Close"), QStringLiteral("CloseBtn"));
    for (QPushButton* button : {UpBtn, DnBtn, DeleteBtn})
        button->setEnabled(false);
    list_column->addLayout(list_buttons);
    grid->addWidget(list_box, 0, 1);

    auto* options = new QGroupBox(QStringLiteral(" Search Options "), SearchPanel);
    auto* options_column = new QVBoxLayout(options);
    RefreshNamesCB = new QCheckBox(
        QStringLiteral("Refresh Artist, Album and Track titles for files searched in selected paths. Be aware that"),
        options);
    RefreshNamesCB->setObjectName(QStringLiteral("RefreshNamesCB"));
    options_column->addWidget(RefreshNamesCB);
    // The check box's sentence runs on in this label, because a check box does not wrap its text.
    // eventFilter makes a click here toggle the box, so both lines act as one control.
    auto* warning = new QLabel(
        QStringLiteral("any titles which have been manually edited in the library, will be replaced by this operation."),
        options);
    warning->setObjectName(QStringLiteral("RefreshNamesLbl"));
    warning->installEventFilter(this);
    options_column->addWidget(warning);
    grid->addWidget(options, 1, 0, 1, 2);

    auto* titles = new QGroupBox(QStringLiteral(" Deriving Artist, Album and Track Titles "), SearchPanel);
    BuildTitleSources(titles);
    grid->addWidget(titles, 2, 0, 1, 2);

    SearchBtn = new QPushButton(QStringLiteral("Search Selected Paths"), this);
    SearchBtn->setObjectName(QStringLiteral("SearchBtn"));
    SearchBtn->setEnabled(false);
    column->addWidget(SearchBtn);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    column->addWidget(StatusBar);

    // The help hook is optional, and calling an empty std::function throws; without it the button
    // is switched off instead of connected.
    if (hooks_.ShowHelp) {
        connect(help, &QPushButton::clicked, this, [this] { hooks_.ShowHelp(kSearchHelpTopic); });
    } else {
        help->setEnabled(false);
    }
    // Folders are read when they are first opened, so building the tree does not walk the disc.
    connect(MusicPathSelect, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillFolder(item); });
    connect(MusicPathSelect, &QTreeWidget::currentItemChanged, this, [this] { EnableAddBtn(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(SearchPaths, &QListWidget::currentRowChanged, this, [this] { EnableMoveButtons(); });
    connect(SearchPaths, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // itemChanged also fires while ShowPaths is creating rows; without this test the
        // half-built list would write ticks back into paths_.
        if (!filling_)
            paths_.SetTicked(SearchPaths->row(item), item->checkState() == Qt::Checked);
    });
    // Shared ending of Delete, Up and Dn: redraw from paths_, then refresh the buttons that depend
    // on it. A removed folder may be added again, so the Add button is included. The handlers
    // capture this lambda by copy because it is a local of the constructor.
    const auto after_list_change = [this](int selected) {
        ShowPaths(selected);
        SearchPaths->setFocus();
        EnableAddBtn();
        EnableSearchBtn();
    };
    connect(DeleteBtn, &QPushButton::clicked, this,
            [this, after_list_change] { after_list_change(paths_.Remove(SearchPaths->currentRow())); });
    connect(UpBtn, &QPushButton::clicked, this, [this, after_list_change] {
        const int row = SearchPaths->currentRow();
        // The selection follows the moved path, so repeated presses carry the same entry along; if
        // nothing moved, the row stays selected.
        after_list_change(paths_.MoveUp(row) ? row - 1 : row);
    });
    connect(DnBtn, &QPushButton::clicked, this, [this, after_list_change] {
        const int row = SearchPaths->currentRow();
        after_list_change(paths_.MoveDown(row) ? row + 1 : row);
    });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(SearchBtn, &QPushButton::clicked, this, [this] { SearchBtnClick(); });
    connect(RefreshNamesCB, &QCheckBox::toggled, this, [this](bool on) { refresh_titles_ = on; });

    FillDrives();
    // Enter in a delimiter box takes the settings; it presses no button.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Keys are seen before the controls get them.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    FitWindow(*this, QSize(506, 449));
}

TSearchPathsForm::~TSearchPathsForm() = default;

// Builds the grid of title choices. A source's number is also its grid column and its id in the
// button group: 1 is the tag, 2 and 3 are folders, 4 to 6 are parts of the file name. Title row n
// sits in grid row 3 + n.
void TSearchPathsForm::BuildTitleSources(QWidget* box) {
    auto* grid = new QGridLayout(box);
    auto* text = new QLabel(QStringLiteral("Specify from where the Artist, Album and Track titles should be extracted. "
                                           "These can be from ID3 tags, folders, filenames or parts of the filenames "
                                           "by specifying appropriate delimiters."),
                            box);
    text->setWordWrap(true);
    grid->addWidget(text, 0, 0, 1, 8);
    grid->addWidget(new QLabel(QStringLiteral("From ID3 Tags"), box), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("From Folder and File names"), box), 1, 2, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral(".../- - folder - - "), box), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("/- - folder - -"), box), 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("- - - - - - - - - -"), box), 2, 4, 1, 3);
    for (int d = 0; d < 2; ++d) {
        // Left without text here; SearchCriteriaChange fills the labels from the delimiter boxes
        // and decides whether they show.
        delimiter_labels_[d] = new QLabel(box);
        delimiter_labels_[d]->setObjectName(QStringLiteral("DelimLbl%1").arg(d + 1));
    }
    grid->addWidget(new QLabel(QStringLiteral(".MP3"), box), 2, 7);
    for (int row = 0; row < TitleSourceRowCount; ++row) {
        grid->addWidget(new QLabel(QLatin1String(kRowNames[row]), box), 3 + row, 0);
        source_groups_[row] = new QButtonGroup(box);
        // All these buttons have the same parent, so a group per row is what limits the choice to
        // one source in each title row.
        source_groups_[row]->setExclusive(true);
        for (int source = 1; source <= TitleSourceCount; ++source) {
            // A source that is not offered leaves a gap in the grid and has no button, which is
            // why SearchCriteriaChange tests the pointer it looks up.
            if (!SourceOffered(row, source))
                continue;
            auto* button = new QPushButton(box);
            button->setObjectName(QStringLiteral("Src%1_%2").arg(row).arg(source));
            button->setCheckable(true);
            // The file name parts get their width later, since it depends on the delimiters.
            if (source < 4)
                button->setFixedWidth(PartButtonWidth);
            // The chosen source takes the selection colours: a pressed button alone
            // differs too little from the others in many colour schemes.
            connect(button, &QPushButton::toggled, button, [button](bool chosen) {
                // An empty palette gives the button back its inherited colours, so releasing it
                // needs no saved copy of the old ones.
                QPalette palette;
                if (chosen) {
                    palette = button->palette();
                    palette.setColor(QPalette::Button, palette.color(QPalette::Highlight));
                    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
                }
                button->setPalette(palette);
            });
            source_groups_[row]->addButton(button, source);
            // Sources count from 1 and the array from 0; the group keeps the source number itself,
            // so checkedId can be stored without conversion.
            source_buttons_[row][source - 1] = button;
            grid->addWidget(button, 3 + row, source, Qt::AlignLeft);
        }
        // idClicked comes from clicks, not from setChecked. Code that presses a button itself,
        // such as SetupForm and SetDefaults, must call SearchCriteriaChange afterwards.
        connect(source_groups_[row], &QButtonGroup::idClicked, this, [this] {
            // The click takes the focus away from the button first.
            setFocus();
            SearchCriteriaChange();
        });
    }
    QPushButton* help = new QPushButton(QStringLiteral("Help"), box);
    help->setObjectName(QStringLiteral("TitlesHelpBtn"));
    if (hooks_.ShowHelp) {
        connect(help, &QPushButton::clicked, this, [this] { hooks_.ShowHelp(kTitlesHelpTopic); });
    } else {
        help->setEnabled(false);
    }
    grid->addWidget(help, 7, 0);
    DefaultsBtn = new QPushButton(QStringLiteral("Set Defaults"), box);
    DefaultsBtn->setObjectName(QStringLiteral("DefaultsBtn"));
    connect(DefaultsBtn, &QPushButton::clicked, this, [this] { SetDefaults(); });
    grid->addWidget(DefaultsBtn, 7, 1);
    grid->addWidget(new QLabel(QStringLiteral(" Delimiters used in filename:  "), box), 7, 2, 1, 2);
    Delim1 = new QLineEdit(box);
    Delim1->setObjectName(QStringLiteral("Delim1"));
    Delim2 = new QLineEdit(box);
    Delim2->setObjectName(QStringLiteral("Delim2"));
    for (QLineEdit* edit : {Delim1, Delim2}) {
        edit->setMaxLength(4);
        edit->setFixedWidth(40);
        connect(edit, &QLineEdit::returnPressed, this, [this] { SearchCriteriaChange(); });
        // Sent on leaving the box and also on Enter, after returnPressed. Enter therefore takes
        // the settings twice, which does no harm because the second pass reads the same text.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            edit->selectAll();
            SearchCriteriaChange();
        });
    }
    grid->addWidget(Delim1, 7, 4);
    grid->addWidget(delimiter_labels_[0], 7, 5);
    grid->addWidget(Delim2, 7, 6);
    grid->addWidget(delimiter_labels_[1], 7, 7);
}

void TSearchPathsForm::FillDrives() {
    MusicPathSelect->clear();
    for (const QString& place : ExplorerPlaces(CurrentDriveTable().Drives(), QDir::homePath())) {
        auto* item = new QTreeWidgetItem(MusicPathSelect, {place});
        item->setData(0, kPathRole, place);
        // Shows the arrow although no children are known yet; without it the user could not open
        // the folder and FillFolder would not be called.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

// Lists the subfolders of an item once. Existing children mean the work is done, so a folder that
// was filled earlier does not notice later changes on disc; one that came up empty is read again
// on the next call.
void TSearchPathsForm::FillFolder(QTreeWidgetItem* item) {
    if (item->childCount() > 0)
        return;
    const QString folder = item->data(0, kPathRole).toString();
    const FolderListing listing = ListFolder(folder);
    QStringList names;
    for (const FolderEntry& entry : listing.entries)
        if (entry.is_folder)
            names.append(entry.name);
    // Ignoring case keeps "abba" ahead of "Beatles"; a plain comparison would put all capitals
    // first.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : names) {
        auto* child = new QTreeWidgetItem(item, {name});
        child->setData(0, kPathRole, JoinPath(folder, name));
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // Now that the children are known, the arrow goes away if there are none.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QString TSearchPathsForm::SelectedFolder() const {
    const QTreeWidgetItem* item = MusicPathSelect->currentItem();
    return item ? TreeForm(item->data(0, kPathRole).toString()) : QString();
}

// Walks down from each root towards path, filling and opening folders on the way. For
// "C:/Music/Jazz" it passes "C:/" and "C:/Music" before it finds the item. When no child leads
// further, the next root is tried; folders opened on a failed way stay open, and the selection is
// left alone.
bool TSearchPathsForm::SelectFolder(const QString& path) {
    const QString wanted = TreeForm(path);
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < MusicPathSelect->topLevelItemCount() && !found; ++i) {
        QTreeWidgetItem* item = MusicPathSelect->topLevelItem(i);
        while (item) {
            const QString here = TreeForm(item->data(0, kPathRole).toString());
            if (here == wanted) {
                found = item;
                break;
            }
            if (!PathIsOnDrive(wanted, here))
                break;
            // Filling comes first, so the itemExpanded signal from the next line normally finds
            // the children present and returns at once.
            FillFolder(item);
            item->setExpanded(true);
            QTreeWidgetItem* next = nullptr;
            for (int c = 0; c < item->childCount() && !next; ++c)
                if (PathIsOnDrive(wanted, item->child(c)->data(0, kPathRole).toString()))
                    next = item->child(c);
            item = next;
        }
    }
    if (found)
        MusicPathSelect->setCurrentItem(found);
    return found != nullptr;
}

void TSearchPathsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The saved settings are loaded on the first show alone; a later show keeps the list and
    // choices as they are and just moves the focus.
    if (!set_up_) {
        set_up_ = true;
        SetupForm();
        if (parentWidget())
            CentreOnWindow(*this, *parentWidget());
    }
    FocusIfPossible(MusicPathSelect);
}

void TSearchPathsForm::SetupForm() {
    RefreshNamesCB->setChecked(false);
    // Set by hand as well, because setChecked sends no signal when the box is already clear.
    refresh_titles_ = false;
    for (int row = 0; row < TitleSourceRowCount; ++row)
        SourceButton(row, PressedSource(row, RowSource(sources_, row)))->setChecked(true);
    // Both boxes must be filled before SearchCriteriaChange, which copies them into sources_;
    // called earlier, it would replace the stored delimiters with empty text.
    Delim1->setText(sources_.Delimiter1);
    Delim2->setText(sources_.Delimiter2);
    Delim1->selectAll();
    Delim2->selectAll();
    SearchCriteriaChange();
    try {
        paths_.Load(search_paths_file_);
    } catch (const FileError& error) {
        // A list that cannot be read is logged and does not keep the dialog from opening.
        WriteEventLog(QString::fromLocal8Bit(error.what()));
    }
    ShowPaths(-1);
    EnableSearchBtn();
}

// Copies the controls into sources_ and fits the file name buttons to the delimiters. It reads
// nothing but the present state of the controls, so it can be called again at any time with the
// same outcome.
void TSearchPathsForm::SearchCriteriaChange() {
    sources_.Delimiter1 = Delim1->text();
    sources_.Delimiter2 = Delim2->text();
    const std::array<int, 3> widths = PartButtonWidths(sources_.Delimiter1, sources_.Delimiter2);
    for (int row = 0; row < TitleSourceRowCount; ++row) {
        for (int part = 0; part < 3; ++part) {
            if (QPushButton* button = SourceButton(row, 4 + part)) {
                // Width 0 means that the delimiters leave no such part, so its button is hidden in
                // each title row. Parts 0, 1 and 2 are sources 4, 5 and 6.
                button->setVisible(widths[size_t(part)] > 0);
                if (widths[size_t(part)] > 0)
                    button->setFixedWidth(widths[size_t(part)]);
            }
        }
        // checkedId is -1 when no button of the row is pressed; that is stored as 0, which is no
        // source number.
        const int pressed = source_groups_[row]->checkedId();
        RowSource(sources_, row) = pressed > 0 ? pressed : 0;
    }
    delimiter_labels_[0]->setText(sources_.Delimiter1);
    delimiter_labels_[1]->setText(sources_.Delimiter2);
    // A delimiter is shown only when the part before it has exactly the normal button width.
    delimiter_labels_[0]->setVisible(widths[0] > 0 && widths[0] == PartButtonWidth);
    delimiter_labels_[1]->setVisible(widths[1] == PartButtonWidth);
}

void TSearchPathsForm::SetDefaults() {
    // A freshly made TitleSources holds the defaults, so they are defined in one place. Its
    // sources are pressed directly, so each must be offered in its row.
    const TitleSources defaults;
    Delim1->setText(defaults.Delimiter1);
    Delim2->setText(defaults.Delimiter2);
    for (int row = 0; row < TitleSourceRowCount; ++row)
        SourceButton(row, RowSource(defaults, row))->setChecked(true);
    SearchCriteriaChange();
}

// Rebuilds the whole list widget from paths_ and selects the given row; -1 selects none. Because
// the rows match paths_.Rows() one to one, a row number from the widget can be used as an index
// into paths_.
void TSearchPathsForm::ShowPaths(int selected) {
    filling_ = true;
    SearchPaths->clear();
    for (const SearchPathRow& row : paths_.Rows()) {
        // The item joins the list as soon as it is made, so the flag and tick set below already
        // raise itemChanged; filling_ holds that off.
        auto* item = new QListWidgetItem(row.path, SearchPaths);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    SearchPaths->setCurrentRow(selected);
    // Called directly because no signal comes when the row number stays the same, although the
    // number of rows may have changed.
    EnableMoveButtons();
}

void TSearchPathsForm::EnableAddBtn() {
    const QString folder = SelectedFolder();
    // A folder already covered by the list cannot be added a second time.
    AddBtn->setEnabled(!folder.isEmpty() && !IsInSearchList(folder));
}

// In a list of three, row 0 can only go down, row 2 only up, and row 1 both ways. With no
// selection the row is -1 and all three buttons are off.
void TSearchPathsForm::EnableMoveButtons() {
    const int row = SearchPaths->currentRow();
    const bool selected = row >= 0 && row < SearchPaths->count();
    DeleteBtn->setEnabled(selected);
    UpBtn->setEnabled(selected && row > 0);
    DnBtn->setEnabled(selected && row + 1 < SearchPaths->count());
}

void TSearchPathsForm::EnableSearchBtn() { SearchBtn->setEnabled(paths_.AnyTicked()); }

void TSearchPathsForm::AddBtnClick() {
    const QTreeWidgetItem* item = MusicPathSelect->currentItem();
    if (!item)
        return;
    const QString folder = SelectedFolder();
    // A whole drive is a mount point, wherever the tree shows it.
    const bool drive = CurrentDriveTable().Drive(folder).has_value();
    if (drive) {
        const int answer = dialog_.ShowMessageDialog(
            QStringLiteral("It is best to search only the folder(s) which contain your music.\r"
                           "Are you sure you want to add all of drive ") +
                folder + QStringLiteral(" to the Search List?"),
            MsgAlign::Centre, DialogConfirm, ButtonYes | ButtonNo | ButtonCancel, NoDialogSlot, false);
        // No and Cancel are treated alike: the list stays as it was.
        if (answer != DialogYes)
            return;
    }
    // Add may refuse the folder; the list is redrawn only when it was taken, with the last row
    // selected.
    if (paths_.Add(folder, drive))
        ShowPaths(int(paths_.Rows().size()) - 1);
    EnableAddBtn();
    EnableSearchBtn();
}

// A failed save is logged and reported as false. CloseBtnClick and reject go on closing without
// looking at the result.
bool TSearchPathsForm::SavePaths() {
    try {
        paths_.Save(search_paths_file_);
        return true;
    } catch (const FileError& error) {
        WriteEventLog(QString::fromLocal8Bit(error.what()));
        return false;
    }
}

void TSearchPathsForm::SearchBtnClick() {
    // The button starts a search and, under its other caption, stops one; both presses go to this
    // same call.
    const bool found = search_.SearchBtnClick(paths_, search_paths_file_, sources_, refresh_titles_);
    // setResult does not close the window. The mark stays if a later search finds nothing, so the
    // caller still learns that an earlier one succeeded.
    if (found)
        setResult(QDialog::Accepted);
}

void TSearchPathsForm::CloseBtnClick() {
    // A running search keeps the window open. The Close button is disabled then, but the title bar
    // can still lead here.
    if (search_.SearchRunning())
        return;
    SavePaths();
    WriteEventLog(QStringLiteral("Music file search panel closed"));
    done(result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
}

void TSearchPathsForm::reject() {
    // Told to close from outside (a power-down): a running search stops at its next file.
    search_.StopSearch();
    SavePaths();
    WriteEventLog(QStringLiteral("Music file search panel closed"));
    // Unlike CloseBtnClick this does not refuse during a search; it asks for the stop first and
    // then closes. The result still tells whether a search had succeeded.
    QDialog::done(result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
}

void TSearchPathsForm::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from closing the window by itself, so the title bar follows the
    // same rules as the Close button and can be refused.
    event->ignore();
    CloseBtnClick();
}

// Returns true when the key has been dealt with. Escape ends the search or the window and is not
// offered to the player; other keys go to the player hook if there is one.
bool TSearchPathsForm::HandleKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (search_.SearchRunning())
            search_.EscapeDuringSearch();
        else
            CloseBtnClick();
        return true;
    }
    return hooks_.PlayerKeyDown && hooks_.PlayerKeyDown(event->key(), event->modifiers());
}

// Needed for keys that arrive while the dialog itself has the focus, as after a click on a title
// source; the filter covers the children.
void TSearchPathsForm::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}

bool TSearchPathsForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning false passes the key on to the control, so typing in a delimiter box works for
    // keys the player does not take.
    if (event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<QKeyEvent*>(event));
    // The label is recognised by its object name, so that name must match the one set in the
    // constructor. toggle raises the signal that updates refresh_titles_.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("RefreshNamesLbl")) {
        RefreshNamesCB->toggle();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// MusicSearchWindow

void TSearchPathsForm::ProcessMessages() { QCoreApplication::processEvents(); }

void TSearchPathsForm::WaitProcessingMessages(int ms) { WaitWithMessages(ms); }

// An item view paints on its viewport, so that is the widget to redraw.
void TSearchPathsForm::DriveWaitEnded() { MusicPathSelect->viewport()->update(); }

void TSearchPathsForm::ShowStatus(const QString& text) { StatusBar->showMessage(text); }

void TSearchPathsForm::ShowProcessing(const QString& path) {
    const QString text = QStringLiteral("Processing : ") + path;
    // Cutting the middle keeps both the start of the path and the file name readable; 8 pixels are
    // left free at the edge.
    StatusBar->showMessage(StatusBar->fontMetrics().elidedText(text, Qt::ElideMiddle, StatusBar->width() - 8));
}

// The search button and the status bar lie outside SearchPanel, so they stay usable while the
// tree, the list and the options are locked. The button is enabled in both directions, to stop a
// search or to start the next.
void TSearchPathsForm::SetSearching(bool searching) {
    SearchPanel->setEnabled(!searching);
    SearchBtn->setText(searching ? QStringLiteral("Stop Search") : QStringLiteral("Search Selected Paths"));
    SearchBtn->setEnabled(true);
}

void TSearchPathsForm::SearchEnded() {
    // Brings the window back to the front with the focus, in case the user turned to another
    // window during the search.
    raise();
    activateWindow();
}
