/*
 * Edits one track's database fields, its file name and its ID3 tag in a modal window, holding no
 * track data itself. User input goes to the TrackEditor, and Refresh then paints the controls back
 * from it. current_ remembers the text box being edited, and LeaveFocused lets the editor check
 * that box before a copy, save, close or change of track. Keys reach FormKey through the event
 * filter on the controls or through the window's own key handler. Work outside the track, such as
 * playing, moving to another track and storing new captions, goes through hooks_, each tested for
 * being set before it is called.
 */
#include "library/ui/TTrackInfoForm.h"

#include "library/CategoryList.h"
#include "library/TextHelpers.h"
#include "library/FilterBoxes.h"
#include "library/id3v1/GenreLists.h"
#include "library/ui/TAAEditForm.h"
#include "library/ui/WidgetHelpers.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QWheelEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// One row of the edit box table. name becomes the control's object name and also the tooltip of
// its label; max_length counts characters and also decides whether the control gets a minimum
// width.
struct BoxLayout {
    EditBox box;
    const char* name;
    const char* label;
    int max_length;
};
// The order here is the order of the rows in each pane, top to bottom. BuildControls and Refresh
// both walk this table, and edits_ is indexed by box, so a box without a row would have no
// control.
constexpr BoxLayout kBoxes[] = {
    {EditBox::Artist1, "Artist1Edit", "Album Artist", 32767},
    {EditBox::Album, "AlbumEdit", "Album Title", 32767},
    {EditBox::Artist2, "Artist2Edit", "Track Artist", 32767},
    {EditBox::Track, "TrackEdit", "Track Title", 32767},
    {EditBox::Comment, "CommentEdit", "Comments", 32767},
    {EditBox::TrackNo, "TrackNoEdit", "Track #", 4},
    {EditBox::Year, "YearEdit", "Year ", 4},
    {EditBox::ID3Album, "ID3AlbumEdit", "Album Title", 80},
    {EditBox::ID3Artist, "ID3ArtistEdit", "Track Artist", 80},
    {EditBox::ID3Track, "ID3TrackEdit", "Track Title", 80},
    {EditBox::ID3Comment, "ID3CommentEdit", "Comments", 80},
    {EditBox::ID3TrackNo, "ID3TrackNoEdit", "Track #", 4},
    {EditBox::ID3Year, "ID3YearEdit", "Year", 4},
    {EditBox::ID3Genre, "ID3Genre", "Genre", 20},
    {EditBox::FileName, "MP3FileName", "File Name", 100},
};

// Number boxes take digits only (BoxKey), and like the year boxes they keep their caret where it
// is on focus instead of having it sent to the end.
bool IsNumberBox(EditBox box) { return box == EditBox::TrackNo || box == EditBox::ID3TrackNo; }
bool IsYearBox(EditBox box) { return box == EditBox::Year || box == EditBox::ID3Year; }

// Red marks a group with unsaved changes, silver one without; Refresh sets all four dots.
void SetDot(QLabel* dot, bool red) {
    dot->setStyleSheet(red ? QStringLiteral("background: red") : QStringLiteral("background: silver"));
}

} // namespace

TTrackInfoForm::TTrackInfoForm(TrackEditor& editor, const QStringList& view_names,
                               const QStringList& category_names, QWidget* parent)
    : QDialog(parent), editor_(editor), view_names_(view_names), category_names_(category_names) {
    setObjectName(QStringLiteral("TrackInfoForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    setModal(true);
    // The controls must exist before CaptionBoxes, which writes into the check boxes, and before
    // FitWindow sizes the window around them.
    BuildControls(view_names, category_names);
    CaptionBoxes();
    FitWindow(*this, QSize(632, 490));
}

// Puts the stored names on all 64 check boxes again. It is also run for a new caller and after a
// category is renamed, so it must not depend on what the boxes show at the moment.
void TTrackInfoForm::CaptionBoxes() {
    TAAEditForm::LoadViewCaptions(QList<QCheckBox*>(views_.begin(), views_.end()), view_names_);
    TAAEditForm::LoadCategCaptions(QList<QCheckBox*>(categories_.begin(), categories_.end()), category_names_);
}

void TTrackInfoForm::BuildControls(const QStringList& view_names, const QStringList& category_names) {
    auto* column = new QVBoxLayout(this);
    const auto band = [this, column](const QString& title, const char* name) {
        auto* group = new QGroupBox(title, this);
        group->setObjectName(QLatin1String(name));
        column->addWidget(group);
        return group;
    };
    // Fills a band with 32 check boxes, eight to a row, and returns the status dot in the row
    // below them. Box 13 lands in row 1, column 5; its object name is CheckBox46 among the views,
    // which start at 33, and CheckBox14 among the categories, which start at 1.
    const auto checks = [this](QGroupBox* group, std::array<QCheckBox*, 32>& boxes, int first_number,
                               const QStringList& captions, bool view) {
        auto* grid = new QGridLayout(group);
        for (int i = 0; i < 32; ++i) {
            // A caption list shorter than 32 leaves the remaining boxes blank but present, because
            // other methods index all 32.
            const QString caption = i < captions.size()
                                        ? (view ? captions[i].trimmed() : CategoryCaption(captions[i]))
                                        : QString();
            auto* box = new QCheckBox(caption, group);
            box->setObjectName(QStringLiteral("CheckBox%1").arg(first_number + i));
            grid->addWidget(box, i / 8, i % 8);
            boxes[size_t(i)] = box;
            box->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(box, &QCheckBox::customContextMenuRequested, this, [this, i, view] { RenameBox(view, i); });
            // clicked comes from the user only; setChecked in Refresh does not emit it, so
            // painting the ticks does not write them back to the editor.
            connect(box, &QCheckBox::clicked, this, [this, i, view](bool on) {
                if (refreshing_)
                    return;
                view ? editor_.SetView(i, on) : editor_.SetCategory(i, on);
                Refresh();
            });
        }
        auto* dot = new QLabel(group);
        dot->setFixedSize(8, 8);
        grid->addWidget(dot, 4, 7, Qt::AlignRight);
        return dot;
    };
    dots_[0] = checks(band(QStringLiteral("Library Views Assigned to Track"), "LibraryViews"), views_, 33,
                      view_names, true);
    dots_[0]->setObjectName(QStringLiteral("ViewStatus"));
    dots_[1] = checks(band(QStringLiteral("Category"), "TICategPnl"), categories_, 1, category_names, false);
    dots_[1]->setObjectName(QStringLiteral("CategStatus"));

    auto* bands = new QHBoxLayout;
    column->addLayout(bands, 1);
    auto* db = new QGroupBox(QStringLiteral("Database"), this);
    auto* tag = new QGroupBox(QStringLiteral("File && ID3 Tag"), this);
    // Kept because WriteAllTags shows its progress in this band's title.
    tag_band_ = tag;
    // The two editing panes take the room the check boxes leave, half each.
    bands->addWidget(db, 1);
    bands->addWidget(tag, 1);
    auto* db_grid = new QGridLayout(db);
    auto* tag_grid = new QGridLayout(tag);
    int db_row = 0;
    int tag_row = 0;
    for (const BoxLayout& box_row : kBoxes) {
        // Relies on the order of the EditBox values: everything up to Year belongs to the database
        // pane, everything after it to the file and tag pane. A new database box must therefore be
        // placed before or at Year in the enum.
        const bool db_side = box_row.box <= EditBox::Year;
        QGridLayout* grid = db_side ? db_grid : tag_grid;
        int& row = db_side ? db_row : tag_row;
        QWidget* owner = db_side ? db : tag;
        QLineEdit* edit = nullptr;
        QWidget* control = nullptr;
        // The genre is an editable combo box. Its inner line edit goes into edits_, so text,
        // colour and length are handled as for the other boxes, while genre_ itself is what gets
        // laid out, enabled and disabled.
        if (box_row.box == EditBox::ID3Genre) {
            genre_ = new QComboBox(owner);
            genre_->setObjectName(QLatin1String(box_row.name));
            genre_->setEditable(true);
            genre_->addItems(UserGenreNames);
            edit = genre_->lineEdit();
            control = genre_;
        } else {
            edit = new QLineEdit(owner);
            edit->setObjectName(QLatin1String(box_row.name));
            control = edit;
        }
        edit->setMaxLength(box_row.max_length);
        if (box_row.max_length > 4)
            control->setMinimumWidth(control->fontMetrics().averageCharWidth() * 24);
        edits_[size_t(box_row.box)] = edit;
        auto* label = new QLabel(QLatin1String(box_row.label), owner);
        label->setToolTip(QLatin1String(box_row.name));
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
        const EditBox box = box_row.box;
        // The filter lets eventFilter see keys before the box does, and tells it when focus comes
        // and goes.
        edit->installEventFilter(this);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QLineEdit::customContextMenuRequested, this,
                [this, box, edit](const QPoint& at) { ShowBoxMenu(box, edit->mapToGlobal(at)); });
        // textEdited reports changes by the user, not setText, so Refresh and the clean-up of the
        // file name below do not call this handler again.
        connect(edit, &QLineEdit::textEdited, this, [this, box](const QString& text) {
            if (refreshing_)
                return;
            // A copy is needed: LeaveFocused below ends in a Refresh, which puts the editor's
            // older text back into this box. The copy then goes to the editor, and the last
            // Refresh shows it again.
            QString t = text;
            if (box == EditBox::FileName) {
                // Characters no file name may hold are dropped as typed.
                for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
                    t.remove(c);
                // Pasting AC/DC leaves ACDC. setText moves the caret to the end, so it is called
                // only when a character was really dropped.
                if (t != text)
                    edits_[size_t(box)]->setText(t);
            }
            // Typing can reach a box while another one still counts as being edited. That one is
            // checked first, because moving current_ on would skip its check.
            if (current_ != box)
                LeaveFocused();
            current_ = box;
            editor_.SetText(box, t);
            Refresh();
        });
    }
    swap_ = new QCheckBox(QStringLiteral("Swap Artist's first"), db);
    swap_->setObjectName(QStringLiteral("SwapChkBox"));
    db_grid->addWidget(swap_, db_row++, 0, 1, 2);
    connect(swap_, &QCheckBox::clicked, this, [this](bool on) {
        editor_.SetSwap(on);
        Refresh();
    });
    // Adds a row of three radio buttons. letters runs parallel to captions: with "smf", the third
    // button, Fast, sends 'f' to SetTempo. db_row is taken by reference so that the next control
    // goes below this row.
    const auto radios = [this, db, db_grid, &db_row](std::array<QRadioButton*, 3>& buttons, const char* names[3],
                                                     const char* captions[3], const char* letters, bool tempo) {
        // Radio buttons exclude each other within one parent. A widget of their own for each row
        // keeps a click on the loudness from clearing the tempo.
        auto* group = new QWidget(db);
        auto* row = new QHBoxLayout(group);
        for (int i = 0; i < 3; ++i) {
            buttons[size_t(i)] = new QRadioButton(QLatin1String(captions[i]), group);
            buttons[size_t(i)]->setObjectName(QLatin1String(names[i]));
            row->addWidget(buttons[size_t(i)]);
            const QChar letter = QLatin1Char(letters[i]);
            connect(buttons[size_t(i)], &QRadioButton::clicked, this, [this, letter, tempo] {
                tempo ? editor_.SetTempo(letter) : editor_.SetLoudness(letter);
                Refresh();
            });
        }
        db_grid->addWidget(group, db_row++, 0, 1, 2);
    };
    const char* tempo_names[3] = {"TempoS", "TempoM", "TempoF"};
    const char* tempo_captions[3] = {"Slow", "Moderate", "Fast"};
    const char* loud_names[3] = {"LoudnessS", "LoudnessM", "LoudnessL"};
    const char* loud_captions[3] = {"Soft", "Moderate", "Loud"};
    radios(tempo_, tempo_names, tempo_captions, "smf", true);
    radios(loudness_, loud_names, loud_captions, "sml", false);
    to_tag_ = new QPushButton(QStringLiteral("  Copy to ID3 Tag   Info Below"), db);
    to_tag_->setObjectName(QStringLiteral("CopydbToID3Btn"));
    db_grid->addWidget(to_tag_, db_row++, 0, 1, 2);
    dots_[2] = new QLabel(db);
    dots_[2]->setObjectName(QStringLiteral("dbInfoStatus"));
    dots_[2]->setFixedSize(8, 8);
    db_grid->addWidget(dots_[2], db_row++, 1, Qt::AlignRight);

    genre_number_ = new QLabel(tag);
    genre_number_->setObjectName(QStringLiteral("ID3GenreNumber"));
    tag_grid->addWidget(genre_number_, tag_row++, 1);
    facts_ = new QLabel(tag);
    facts_->setObjectName(QStringLiteral("FileFacts"));
    facts_->setWordWrap(true);
    // Room for the file's facts, which arrive after the window is laid out.
    facts_->setMinimumHeight(facts_->fontMetrics().lineSpacing() * 4);
    tag_grid->addWidget(facts_, tag_row++, 0, 1, 2);
    message_ = new QLabel(tag);
    message_->setObjectName(QStringLiteral("TagMsg"));
    message_->setStyleSheet(QStringLiteral("color: red"));
    tag_grid->addWidget(message_, tag_row++, 0, 1, 2);
    to_db_ = new QPushButton(QStringLiteral("Copy to Database Info Above"), tag);
    to_db_->setObjectName(QStringLiteral("CopyID3ToDBBtn"));
    auto* explorer = new QPushButton(QStringLiteral("Explorer"), tag);
    explorer->setObjectName(QStringLiteral("LaunchExplorer"));
    tag_grid->addWidget(to_db_, tag_row, 0);
    tag_grid->addWidget(explorer, tag_row++, 1);
    dots_[3] = new QLabel(tag);
    dots_[3]->setObjectName(QStringLiteral("FileInfoStatus"));
    dots_[3]->setFixedSize(8, 8);
    tag_grid->addWidget(dots_[3], tag_row++, 1, Qt::AlignRight);

    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    caller_ = new QLabel(this);
    caller_->setObjectName(QStringLiteral("CallerName"));
    track_index_ = new QLabel(this);
    track_index_->setObjectName(QStringLiteral("TrackIndex"));
    auto* up = new QPushButton(QStringLiteral("\u25B2"), this);
    up->setObjectName(QStringLiteral("UpDownUp"));
    auto* down = new QPushButton(QStringLiteral("\u25BC"), this);
    down->setObjectName(QStringLiteral("UpDownDown"));
    auto* test = new QPushButton(QStringLiteral("Test Play Track"), this);
    test->setObjectName(QStringLiteral("TestPlayBtn"));
    undo_ = new QPushButton(QStringLiteral("Undo All Changes"), this);
    undo_->setObjectName(QStringLiteral("UndoBtn"));
    save_ = new QPushButton(QStringLiteral(" Save DB  && File Info"), this);
    save_->setObjectName(QStringLiteral("SaveBtn"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("CloseBtn"));
    for (QWidget* w : std::initializer_list<QWidget*>{caller_, track_index_, up, down, test, undo_, save_, close_})
        buttons->addWidget(w);
    // Without autoDefault, QDialog does not press one of these buttons when Enter is typed. The
    // filter hands their keys to FormKey first, so Enter means the same wherever the focus is.
    for (QPushButton* b : {up, down, test, undo_, save_, close_, to_tag_, to_db_, explorer}) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }

    // The box being edited is left first, so that its text has been through the editor's check
    // before it is copied to the other side.
    connect(to_tag_, &QPushButton::clicked, this, [this] {
        LeaveFocused();
        editor_.CopyDBToID3();
        Refresh();
    });
    connect(to_db_, &QPushButton::clicked, this, [this] {
        LeaveFocused();
        editor_.CopyID3ToDB();
        Refresh();
        edits_[size_t(EditBox::Artist2)]->setFocus();
    });
    connect(explorer, &QPushButton::clicked, this, [this] {
        if (hooks_.Explore)
            hooks_.Explore(editor_.EditedFileInfo().RealPath);
        close();
    });
    connect(up, &QPushButton::clicked, this, [this] { NextTrack(-1); });
    connect(down, &QPushButton::clicked, this, [this] { NextTrack(1); });
    connect(test, &QPushButton::clicked, this, [this] { TestPlayBtnClick(); });
    connect(undo_, &QPushButton::clicked, this, [this] {
        editor_.Undo();
        Refresh();
    });
    connect(save_, &QPushButton::clicked, this, [this] { SaveChanges(false); });
    connect(close_, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    // Must come after all controls are made, since findChildren sees only what exists by then.
    // With the filter, the form's keys work from the check boxes and radio buttons, and F2 can
    // rename a check box.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            w->installEventFilter(this);
}

// Count stands for "no box", so a box left over from earlier use is not checked against the new
// track. The track's own values are not painted here; that takes a Refresh.
void TTrackInfoForm::SetCaller(const QString& caller, const QString& number) {
    current_ = EditBox::Count;
    CaptionBoxes();
    caller_->setText(caller);
    track_index_->setText(number);
}

// Paints every control from the editor and must follow each change made to it. refreshing_ stays
// set throughout, so that handlers ignore what the painting causes: disabling a box that has the
// focus, for example, sends a FocusOut that would otherwise call LeaveFocused and come back here.
void TTrackInfoForm::Refresh() {
    refreshing_ = true;
    for (const BoxLayout& box_row : kBoxes) {
        QLineEdit* edit = edits_[size_t(box_row.box)];
        const EditBoxState& state = editor_.Box(box_row.box);
        // setText moves the caret to the end and clears the box's undo history. Skipping equal
        // text lets the user type in the middle of a word, as the editor already holds what was
        // typed.
        if (edit->text() != state.text)
            edit->setText(state.text);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, state.differs ? QColor(255, 0, 0) : QColor(0, 0, 0));
        edit->setPalette(palette);
    }
    // While the tag cannot be edited, the tag boxes, the genre and both copy buttons are disabled,
    // and the bit rate, tag version and VBR facts below stay blank.
    const bool tags = editor_.TagEditable();
    for (EditBox b : {EditBox::ID3Album, EditBox::ID3Artist, EditBox::ID3Track, EditBox::ID3Comment,
                      EditBox::ID3TrackNo, EditBox::ID3Year})
        edits_[size_t(b)]->setEnabled(tags);
    genre_->setEnabled(tags);
    to_tag_->setEnabled(tags);
    to_db_->setEnabled(tags);
    edits_[size_t(EditBox::FileName)]->setEnabled(!editor_.TrackIsShortcut());
    for (int i = 0; i < 32; ++i) {
        views_[size_t(i)]->setChecked(editor_.ViewTicked(i));
        categories_[size_t(i)]->setChecked(editor_.CategoryTicked(i));
    }
    swap_->setChecked(editor_.Swap());
    // The letters must match those given to the radio buttons in BuildControls: a tempo of 'm' is
    // found at index 1 and ticks Moderate.
    for (int i = 0; i < 3; ++i) {
        if (editor_.Tempo() == QLatin1Char("smf"[i]))
            tempo_[size_t(i)]->setChecked(true);
        if (editor_.Loudness() == QLatin1Char("sml"[i]))
            loudness_[size_t(i)]->setChecked(true);
    }
    SetDot(dots_[0], editor_.ViewsChanged());
    SetDot(dots_[1], editor_.CategoriesChanged());
    SetDot(dots_[2], editor_.DbInfoChanged());
    SetDot(dots_[3], editor_.FileInfoChanged());
    const TMyMpegInfo& info = editor_.EditedFileInfo();
    // PlayTime is text in milliseconds. The division drops the fraction, so "215400" gives 215
    // seconds; text that is no number gives 0.
    const qint64 secs = info.PlayTime.toLongLong() / 1000;
    // All ten values go into a single arg call, which fills the places in one pass. With chained
    // calls, a path containing "%2" would have part of itself replaced by the size.
    facts_->setText(QStringLiteral("File Path %1\nSize %2  Date %3  Time %4\nPlay Time %5  Samp Rate %6  "
                                   "Bit Rate %7  Tag Ver %8  VBR %9  Mode %10")
                        .arg(QFileInfo(info.RealPath).absolutePath(), info.SizeText, info.DateText,
                             info.TimeText, SecsToTimeStr(secs, 4), info.SampleRate, tags ? info.BitRate : QString(),
                             tags ? QString::number(info.TagKind) : QString(),
                             tags ? (info.VbrMode == QLatin1String("VBR") ? QStringLiteral("Y") : QStringLiteral("N"))
                                  : QString(),
                             info.ChannelMode));
    genre_number_->setText(editor_.GenreNumber());
    message_->setText(editor_.Message());
    const bool change = editor_.AnyChange();
    save_->setEnabled(change);
    undo_->setEnabled(change);
    // The caption tells what CloseBtnClick will do, since closing by that button saves pending
    // changes.
    close_->setText(change ? QStringLiteral("Save && Close") : QStringLiteral("Close"));
    setWindowTitle(editor_.Caption());
    refreshing_ = false;
}

// The box being edited, which is not always the one with the keyboard focus: a box whose check
// failed remains current until a later check accepts it.
EditBox TTrackInfoForm::FocusedBox() const { return current_; }

// Has the editor check the current box and forgets the box if it passes. Returns false when the
// editor refuses the text; the box then stays current and is checked again next time. With no
// current box there is nothing to refuse, so the answer is true.
bool TTrackInfoForm::LeaveFocused() {
    const EditBox box = FocusedBox();
    if (box == EditBox::Count || leaving_)
        return true;
    // A message shown by Leave takes the focus and sends a FocusOut, which calls this method
    // again. leaving_ makes that inner call return at once, so the user is not warned twice.
    leaving_ = true;
    const bool ok = editor_.Leave(box);
    leaving_ = false;
    if (ok)
        current_ = EditBox::Count;
    // Needed after a refusal as well, since Leave may have changed the text or the message.
    Refresh();
    return ok;
}

// Only a refused file name holds the user back from closing, changing track or test playing. Any
// other box passes here and is left later, in SaveChanges.
bool TTrackInfoForm::CheckFileNameEdit() {
    if (FocusedBox() != EditBox::FileName)
        return true;
    return LeaveFocused();
}

// Leaving the box first lets the editor settle its text before saving. ask is handed to the
// editor: the save button and Ctrl+S pass false, closing and changing track pass true.
void TTrackInfoForm::SaveChanges(bool ask) {
    LeaveFocused();
    editor_.SaveChanges(ask);
    Refresh();
}

// A refused file name keeps the window open and nothing is saved, so the user can correct the
// name.
void TTrackInfoForm::CloseBtnClick() {
    if (!CheckFileNameEdit())
        return;
    SaveChanges(true);
    close();
}

void TTrackInfoForm::closeEvent(QCloseEvent* event) {
    setResult(QDialog::Accepted);
    QDialog::closeEvent(event);
}

// step is -1 for the previous track and 1 for the next. Saving comes before the hook, because the
// hook moves on from the track whose changes the editor still holds.
void TTrackInfoForm::NextTrack(int step) {
    if (!CheckFileNameEdit())
        return;
    SaveChanges(true);
    if (hooks_.NextTrack)
        hooks_.NextTrack(step);
}

void TTrackInfoForm::TestPlayBtnClick() {
    if (!CheckFileNameEdit())
        return;
    if (hooks_.TestPlay)
        hooks_.TestPlay();
}

// Handles the keys of the whole window and returns true when a key is used up. The order matters:
// window keys first, then commands on the current box, then moving between boxes, then the
// player's hot keys, and last the box's own rules in BoxKey.
bool TTrackInfoForm::FormKey(QKeyEvent* event) {
    // Keys on the numeric pad carry an extra modifier. Removing it lets the pad's arrows pass the
    // test for no modifiers further down.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool in_genre = genre_->hasFocus() || genre_->lineEdit()->hasFocus();
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        NextTrack(event->key() == Qt::Key_PageUp ? -1 : 1);
        // With Shift or Ctrl held, playing is asked for after the move, not before it.
        if (shift || ctrl)
            TestPlayBtnClick();
        return true;
    case Qt::Key_S:
        // Without Ctrl this is an ordinary letter, so it breaks out to the later steps instead of
        // being used up.
        if (!ctrl)
            break;
        SaveChanges(false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the genre box Enter accepts the entry and moves to the next control, and Shift+Enter
        // test plays. Everywhere else Enter saves and closes.
        if (in_genre) {
            if (shift) {
                TestPlayBtnClick();
            } else {
                LeaveFocused();
                focusNextChild();
            }
            return true;
        }
        CloseBtnClick();
        return true;
    case Qt::Key_F3: CloseBtnClick(); return true;
    case Qt::Key_Q:
        if (!ctrl || !shift)
            break;
        WriteAllTags();
        return true;
    case Qt::Key_Z:
        if (!ctrl)
            break;
        // Ctrl+Z takes back all changes to the track, in place of the line edit's own undo; Escape
        // in BoxKey undoes within one box.
        editor_.Undo();
        Refresh();
        return true;
    default: break;
    }
    const EditBox box = FocusedBox();
    if (box != EditBox::Count && ctrl && !shift) {
        static const std::pair<int, CaseCommand> kCommands[] = {
            {Qt::Key_U, CaseCommand::Upper},       {Qt::Key_L, CaseCommand::Lower},
            {Qt::Key_W, CaseCommand::CapitaliseWords}, {Qt::Key_P, CaseCommand::CapitalisePhrase},
            {Qt::Key_N, CaseCommand::Underscores}, {Qt::Key_R, CaseCommand::TidySpaces},
        };
        for (const auto& [key, command] : kCommands) {
            if (event->key() == key) {
                RunBoxCommand(box, BoxCommand::Case, command);
                return true;
            }
        }
        // The clipboard keys are taken from the line edit on purpose: RunBoxCommand adds its own
        // rules for copying and pasting and passes the result to the editor.
        static const std::pair<int, BoxCommand> kClipboard[] = {
            {Qt::Key_A, BoxCommand::Select}, {Qt::Key_X, BoxCommand::Cut},
            {Qt::Key_C, BoxCommand::Copy},   {Qt::Key_V, BoxCommand::Paste},
        };
        for (const auto& [key, command] : kClipboard) {
            if (event->key() == key) {
                RunBoxCommand(box, command);
                return true;
            }
        }
    }
    if (box != EditBox::Count && mods == Qt::NoModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // Up and Down work like Shift+Tab and Tab. The box is left before the focus moves, so its
        // check runs while it is still the current one.
        LeaveFocused();
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return true;
    }
    if (hooks_.PlayerKey && hooks_.PlayerKey(event))
        return true;
    return box != EditBox::Count && BoxKey(box, event);
}

// Rules for a single key in the current box. True swallows the key; false lets the line edit
// handle it as usual.
bool TTrackInfoForm::BoxKey(EditBox box, QKeyEvent* event) {
    QLineEdit* edit = edits_[size_t(box)];
    if (event->key() == Qt::Key_Escape) {
        // The last edit undone, and with it the undo history.
        edit->undo();
        const QString text = edit->text();
        // Setting the same text again looks idle but clears the line edit's undo history, so a
        // second Escape cannot step further back.
        edit->setText(text);
        editor_.SetText(box, text);
        Refresh();
        return true;
    }
    const QString typed = event->text();
    // Backspace, arrows and Ctrl combinations give no single printable character, so they pass the
    // digit test below. In a track number box "7" goes through and "a" is swallowed.
    const bool printable = typed.size() == 1 && typed[0].isPrint();
    if (IsNumberBox(box) && printable && !typed[0].isDigit())
        return true;
    // The result is still false afterwards, so the line edit goes on to handle the typed key
    // itself.
    if (IsYearBox(box))
        OvertypeFullBox(*edit, *event, false);
    return false;
}

// Runs a command from the keyboard or the context menu. The menu can be opened on a box that is
// not the current one, so focus and current_ are moved to it first; a box that already has the
// focus gets no new FocusIn to do this.
void TTrackInfoForm::RunBoxCommand(EditBox box, BoxCommand command, CaseCommand case_command) {
    QLineEdit* edit = edits_[size_t(box)];
    edit->setFocus();
    current_ = box;
    switch (command) {
    case BoxCommand::Case:
        editor_.RunCaseCommand(box, case_command);
        Refresh();
        return;
    case BoxCommand::Select: edit->selectAll(); return;
    case BoxCommand::Cut: edit->cut(); break;
    case BoxCommand::Copy:
        // With nothing selected the whole text is copied, where the line edit's own copy would do
        // nothing.
        QApplication::clipboard()->setText(edit->hasSelectedText() ? edit->selectedText() : edit->text());
        return;
    case BoxCommand::Paste: {
        edit->paste();
        // The paste goes in first and the complete text is then adapted to the kind of box.
        // setText runs only if that changed something, as it moves the caret.
        const QString text = PastedBoxText(box, edit->text());
        if (text != edit->text())
            edit->setText(text);
        break;
    }
    }
    // Cut and paste may already have reached the editor through the textEdited handler, but text
    // put in by setText has not. Comparing catches that case and avoids a needless second update.
    if (edit->text() != editor_.Box(box).text) {
        editor_.SetText(box, edit->text());
        Refresh();
    }
}

// The part of each caption after the tab is only displayed in the shortcut column; the keys
// themselves work through the tables in FormKey. A changed shortcut must be changed in both
// places.
void TTrackInfoForm::ShowBoxMenu(EditBox box, const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("EditPopup"));
    const auto add_case = [this, &menu, box](const QString& caption, CaseCommand command) {
        menu.addAction(caption, this, [this, box, command] { RunBoxCommand(box, BoxCommand::Case, command); });
    };
    const auto add = [this, &menu, box](const QString& caption, BoxCommand command) {
        menu.addAction(caption, this, [this, box, command] { RunBoxCommand(box, command); });
    };
    add_case(QStringLiteral("Upper Case\tCtrl+U"), CaseCommand::Upper);
    add_case(QStringLiteral("Lower Case\tCtrl+L"), CaseCommand::Lower);
    add_case(QStringLiteral("Capitalize Words\tCtrl+W"), CaseCommand::CapitaliseWords);
    add_case(QStringLiteral("Capitalize Phrase\tCtrl+P"), CaseCommand::CapitalisePhrase);
    add_case(QStringLiteral("Convert \"_\" to Spaces\tCtrl+N"), CaseCommand::Underscores);
    add_case(QStringLiteral("Remove Excess Spaces\tCtrl+R"), CaseCommand::TidySpaces);
    menu.addSeparator();
    add_case(QStringLiteral("Clear"), CaseCommand::Clear);
    menu.addSeparator();
    add(QStringLiteral("Select\tCtrl+A"), BoxCommand::Select);
    add(QStringLiteral("Cut\tCtrl+X"), BoxCommand::Cut);
    add(QStringLiteral("Copy\tCtrl+C"), BoxCommand::Copy);
    add(QStringLiteral("Paste\tCtrl+V"), BoxCommand::Paste);
    menu.exec(at);
}

// Renames view or category box i through the EditCaption hook. An empty answer changes nothing, so
// a caption cannot be cleared this way.
void TTrackInfoForm::RenameBox(bool view, int i) {
    QCheckBox* box = view ? views_[size_t(i)] : categories_[size_t(i)];
    if (!hooks_.EditCaption)
        return;
    box->setFocus();
    const QPoint at = box->mapToGlobal(QPoint(16, 0));
    // The start moves 16 pixels right and the width shrinks by the same 16, so the right edges
    // agree: a box 100 wide hands over a width of 84.
    const QString caption = hooks_.EditCaption(at.x(), box->width() - 16, at.y(), box->font(), box->text());
    if (caption.isEmpty())
        return;
    box->setText(caption);
    if (view) {
        // The hook gets all 32 names in box order, blank ones included, so a name's position tells
        // which view it belongs to.
        QStringList names;
        for (QCheckBox* b : views_)
            names << b->text().trimmed();
        if (hooks_.ViewsRenamed)
            hooks_.ViewsRenamed(names);
        return;
    }
    QStringList captions;
    for (QCheckBox* b : categories_)
        captions << b->text();
    // The lines are built from the new captions together with the existing category names, so this
    // must run before CaptionBoxes rewrites the boxes.
    if (hooks_.CategoriesRenamed)
        hooks_.CategoriesRenamed(CategoryLinesFromCaptions(captions, category_names_));
    CaptionBoxes();
    // The focus follows the caption, not the index i, since the captions were just loaded again.
    // With equal captions the first box gets it.
    for (QCheckBox* b : categories_)
        if (b->text() == caption) {
            b->setFocus();
            break;
        }
    // Ticks are kept by box position, so the editor reads the categories again before Refresh
    // paints them.
    editor_.ReloadCategories();
    Refresh();
}

// Has the editor write the tags of all records and shows each one as it is reached. The band's
// title serves as the counter, so the real title is saved first and put back at the end.
void TTrackInfoForm::WriteAllTags() {
    const QString title = tag_band_->title();
    editor_.WriteAllTags([this](int index) {
        if (hooks_.RecordShown)
            hooks_.RecordShown(index);
        Refresh();
        tag_band_->setTitle(QString::number(index));
        // The loop inside the editor does not return to the event loop between records, so the
        // window is painted at once instead of by a queued update.
        repaint();
    });
    tag_band_->setTitle(title);
    Refresh();
}

// A key that a filtered control leaves unused travels up to the window and meets FormKey again
// here. Whatever FormKey does before returning false can therefore happen twice for one key press.
void TTrackInfoForm::keyPressEvent(QKeyEvent* event) {
    if (!FormKey(event))
        QDialog::keyPressEvent(event);
}

// The event is accepted with or without a hook, so the wheel does not go on to a parent. The hook
// gets Qt's raw delta, 120 for one step of a common mouse wheel, positive when turned away from
// the user.
void TTrackInfoForm::wheelEvent(QWheelEvent* event) {
    if (hooks_.MouseWheel)
        hooks_.MouseWheel(event->angleDelta().y());
    event->accept();
}

// Sees the events of the boxes, buttons and check boxes before they do. It uses up keys taken by
// FormKey and F2 on a check box; focus events are only observed and go on to the control.
bool TTrackInfoForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A key typed into a box is that box's, whichever box the window last saw focused.
        const auto typed_into = std::find(edits_.begin(), edits_.end(), watched);
        // The position in edits_ is the EditBox value, so the distance from the start converts
        // straight to the box.
        if (typed_into != edits_.end() && current_ != EditBox(typed_into - edits_.begin())) {
            LeaveFocused();
            current_ = EditBox(typed_into - edits_.begin());
        }
        if (FormKey(static_cast<QKeyEvent*>(event)))
            return true;
        // F2 on a view or category box renames it.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2)
            for (int i = 0; i < 32; ++i)
                if (watched == views_[size_t(i)] || watched == categories_[size_t(i)]) {
                    // Position i is looked up in both groups at once, and the first argument says
                    // which of the two matched.
                    RenameBox(watched == views_[size_t(i)], i);
                    return true;
                }
    }
    for (int i = 0; i < EditBoxCount; ++i) {
        if (watched != edits_[size_t(i)])
            continue;
        // While Leave runs, focus coming back from its message must not change current_, which
        // still names the box being checked.
        if (event->type() == QEvent::FocusIn && !leaving_) {
            current_ = EditBox(i);
            // The caret goes to the end of a text box, after the box's own focus handling.
            if (!IsNumberBox(EditBox(i)) && !IsYearBox(EditBox(i)))
                QMetaObject::invokeMethod(
                    edits_[size_t(i)], [edit = edits_[size_t(i)]] { edit->end(false); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut && !refreshing_ && current_ == EditBox(i)) {
            // A warning of the name check takes the focus too: LeaveFocused checks once.
            if (!LeaveFocused())
                edits_[size_t(i)]->setFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

