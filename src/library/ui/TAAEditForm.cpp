/*
 * Shows the joint settings of an artist, an album or the whole library and passes changes back
 * through edit_. LoadFormData spreads the loaded summary over the widgets, and EditedSummary reads
 * them back into the same form: strings with one digit per box or button, 0 for off, 1 for on and
 * 2 for mixed. UpdateAAInfo hands that to edit_, and stepping to another item or writing tags goes
 * through it first. Everything optional outside the form, such as the tree, tag writing and
 * renaming, is reached through hooks that may be empty.
 */
#include "library/ui/TAAEditForm.h"

#include "library/CategoryList.h"
#include "library/RecordFields.h"
#include "library/TextHelpers.h"
#include "library/ui/WidgetHelpers.h"

#include <QButtonGroup>
#include <algorithm>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Stands in for an empty name on a box. RenameBox trims captions, which turns it back into an
// empty name.
const QString kBlankCaption(12, QLatin1Char(' '));

QString ArtistCaption(bool track_artist_mode) {
    return track_artist_mode ? QStringLiteral("Track Artist ( View is in Track Artist mode )")
                             : QStringLiteral("Album Artist ( View is in Album Artist mode )");
}

// A pattern that is too short reads as off: At("12", 2) is '0'. The index must not be negative.
QChar At(const QString& text, int i) { return i < text.size() ? text[i] : QLatin1Char('0'); }

// The reverse of SetTristateBox, so a box nobody touched gives back the digit it was loaded with.
QChar BoxState(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::PartiallyChecked: return QLatin1Char('2');
    case Qt::Checked: return QLatin1Char('1');
    case Qt::Unchecked: break;
    }
    return QLatin1Char('0');
}

// Fills boxes with 32 new check boxes, eight to a column: box 10 lands in row 2 of column 1. The
// array index is also the box's place in the summary's digit string, so the order must stay. The
// panel owns the boxes; the array only points to them.
QGroupBox* BoxPanel(const QString& title, const QString& name, std::array<QCheckBox*, 32>& boxes, QWidget* parent) {
    auto* panel = new QGroupBox(title, parent);
    panel->setObjectName(name);
    auto* grid = new QGridLayout(panel);
    grid->setSpacing(0);
    for (int i = 0; i < 32; ++i) {
        boxes[size_t(i)] = new QCheckBox(panel);
        grid->addWidget(boxes[size_t(i)], i % 8, i / 8);
    }
    return panel;
}

}  // namespace

// The edit and dialog objects are kept by reference and must outlive the form. The widgets come
// first, then the connections, which find buttons by caption, and last the load, which writes to
// nearly all of them.
TAAEditForm::TAAEditForm(ArtistAlbumEdit& edit, MessageDialog& dialog, Hooks hooks, QWidget* parent)
    : QDialog(parent), edit_(edit), dialog_(dialog), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("AAEditForm"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* column = new QVBoxLayout(this);

    header_ = new QStackedWidget(this);
    auto* artist_panel = new QGroupBox(QStringLiteral(" Artist Database Information "), header_);
    {
        auto* layout = new QVBoxLayout(artist_panel);
        title_lbl_ = new QLabel(artist_panel);
        art_edit_ = new QLineEdit(artist_panel);
        art_edit_->setObjectName(QStringLiteral("ArtEdit"));
        swap_box_ = new QCheckBox(
            QStringLiteral("Swap Artist's first and last names when on it appears on the player. Artist's name must "
                           "be in the form of \nVarnek, Osric (last name - comma - space - first name) for this "
                           "setting to have effect."),
            artist_panel);
        swap_box_->setObjectName(QStringLiteral("SwapChkBox"));
        layout->addWidget(title_lbl_);
        layout->addWidget(art_edit_);
        layout->addWidget(swap_box_);
        layout->addWidget(new QLabel(QStringLiteral("Editing Artist titles may require the database to be sorted "
                                                    "again. To sort and re-display the Library view, press the "
                                                    "corresponding view button after editing."),
                                     artist_panel));
        layout->addWidget(new QLabel(QStringLiteral("Note: Changes to settings here will be applied to all the "
                                                    "Albums and Tracks of this Artist."),
                                     artist_panel));
    }
    auto* album_panel = new QGroupBox(QStringLiteral(" Album Database Information "), header_);
    {
        auto* layout = new QVBoxLayout(album_panel);
        ap_lbl_ = new QLabel(album_panel);
        a_art_edit_ = new QLineEdit(album_panel);
        a_art_edit_->setObjectName(QStringLiteral("AArtEdit"));
        a_alb_edit_ = new QLineEdit(album_panel);
        a_alb_edit_->setObjectName(QStringLiteral("AAlbEdit"));
        layout->addWidget(ap_lbl_);
        layout->addWidget(a_art_edit_);
        layout->addWidget(new QLabel(QStringLiteral("Album Title"), album_panel));
        layout->addWidget(a_alb_edit_);
        layout->addWidget(new QLabel(QStringLiteral("Editing the Artist or Album Titles may require the database to "
                                                    "be sorted. To sort and re-display the Library, press the Library "
                                                    "view button after editing."),
                                     album_panel));
        layout->addWidget(new QLabel(
            QStringLiteral("Note: Changes to settings here will be applied to all the Tracks of this Album."),
            album_panel));
    }
    auto* all_panel = new QGroupBox(QStringLiteral(" Total Database Information "), header_);
    all_panel->setObjectName(QStringLiteral("AllDBInfo"));
    {
        auto* layout = new QVBoxLayout(all_panel);
        layout->addWidget(new QLabel(QStringLiteral("The information shown is for all Artist, Albums and Tracks in "
                                                    "the Database. This is useful for determining which Library Views "
                                                    "and Categories are not being used. "),
                                     all_panel));
        layout->addWidget(new QLabel(
            QStringLiteral("Warning: Changes to settings here will be applied to every track in the entire Database !"),
            all_panel));
        auto* quit = new QPushButton(QStringLiteral("Quit"), all_panel);
        // An auto-default button with the focus takes Enter as its own click. With this off, Enter
        // passes on to keyPressEvent, which applies the changes.
        quit->setAutoDefault(false);
        buttons_.append(quit);
        layout->addWidget(quit);
        // Loads again without setting WholeLibraryRequested, unlike the button for the entire
        // library.
        connect(quit, &QPushButton::clicked, this, [this] { LoadFormData(); });
    }
    // The order gives the page numbers that LoadFormData selects: 0 artist, 1 album, 2 whole
    // library.
    for (QGroupBox* panel : {artist_panel, album_panel, all_panel})
        header_->addWidget(panel);
    // Done once for every label on the three pages; the long notes would otherwise stretch the
    // form to their full length.
    for (QLabel* label : header_->findChildren<QLabel*>())
        label->setWordWrap(true);
    column->addWidget(header_);

    auto* middle = new QHBoxLayout;
    middle->addWidget(BoxPanel(QStringLiteral("Library Views "), QStringLiteral("LibraryViewPnl"), view_boxes_, this));
    middle->addWidget(BoxPanel(QStringLiteral("Category "), QStringLiteral("AACategPnl"), category_boxes_, this));
    auto* right = new QVBoxLayout;
    // Builds one set of three choices. Group 0 is tempo and 1 loudness, and the dot of choice i
    // sits at group * 3 + i, so the loudness dots are 3 to 5. SetButtons, ButtonsChosen and
    // eventFilter count the same way.
    const auto button_group = [this, right](const QString& title, const QStringList& captions,
                                            std::array<QRadioButton*, 3>& buttons, int group) {
        auto* box = new QGroupBox(title, this);
        auto* layout = new QGridLayout(box);
        groups_[size_t(group)] = new QButtonGroup(box);
        for (int i = 0; i < 3; ++i) {
            buttons[size_t(i)] = new QRadioButton(captions[i], box);
            // The id i is what lets SetButtons and ButtonsChosen fetch the button by its place in
            // the pattern.
            groups_[size_t(group)]->addButton(buttons[size_t(i)], i);
            auto* dot = new QLabel(QStringLiteral("\u25CF"), box);
            dot->setStyleSheet(QStringLiteral("color: grey"));
            // A label has no click signal, so presses on the dot are caught in eventFilter.
            dot->installEventFilter(this);
            dots_[size_t(group * 3 + i)] = dot;
            layout->addWidget(dot, i, 0);
            layout->addWidget(buttons[size_t(i)], i, 1);
            connect(buttons[size_t(i)], &QRadioButton::clicked, this, [this, group] { ButtonsChosen(group); });
        }
        right->addWidget(box);
    };
    button_group(QStringLiteral("Tempo "), {QStringLiteral("Slow"), QStringLiteral("Moderate"), QStringLiteral("Fast")},
                 tempo_, 0);
    button_group(QStringLiteral(" Loudness "),
                 {QStringLiteral("Soft"), QStringLiteral("Moderate"), QStringLiteral("Loud")}, loud_, 1);
    auto* year_box = new QGroupBox(QStringLiteral(" Year "), this);
    year_edit_ = new QLineEdit(year_box);
    year_edit_->setObjectName(QStringLiteral("YearEdit"));
    year_edit_->setMaxLength(4);
    year_edit_->installEventFilter(this);
    (new QVBoxLayout(year_box))->addWidget(year_edit_);
    right->addWidget(year_box);
    middle->addLayout(right);
    column->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    // The captions double as keys for Button. One changed here must change in each lookup too, or
    // Button returns null to the connections below and to LoadFormData.
    for (const char* caption : {"Prev (Pg Up)", "Next (Pg Dn)", "Show info for entire Library", "Apply",
                                "Update ID3 Tags", "Explore", "Quit / Close"}) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        buttons_.append(b);
    }
    column->addLayout(buttons);
    messages_ = new QLabel(this);
    messages_->setObjectName(QStringLiteral("AAMessages"));
    column->addWidget(messages_);

    connect(Button(QStringLiteral("Prev (Pg Up)")), &QPushButton::clicked, this, [this] { DoNextItem(-1); });
    connect(Button(QStringLiteral("Next (Pg Dn)")), &QPushButton::clicked, this, [this] { DoNextItem(1); });
    connect(Button(QStringLiteral("Show info for entire Library")), &QPushButton::clicked, this, [this] {
        ClearMessage();
        // Set before the load, so that edit_ already holds the request when LoadFormData calls it.
        edit_.WholeLibraryRequested = true;
        LoadFormData();
    });
    connect(Button(QStringLiteral("Apply")), &QPushButton::clicked, this, [this] { UpdateAAInfo(true); });
    connect(Button(QStringLiteral("Update ID3 Tags")), &QPushButton::clicked, this, [this] { UpdateTags(); });
    connect(Button(QStringLiteral("Explore")), &QPushButton::clicked, this, [this] {
        dialog_.ShowMessageDialog(
            QStringLiteral("To update Velorand's database after using the Windows Explorer, remember to perform a "
                           "search of any folders or files which may have been moved or renamed."),
            MsgAlign::Left, DialogConfirm, ButtonOk, 1, true);
        const LibraryRecords& records = edit_.Records();
        // Only the first record of the range is shown, and only if that row exists. The form
        // closes either way.
        if (hooks_.Explore && edit_.RangeFirst() >= 0 && edit_.RangeFirst() < records.Count())
            hooks_.Explore(records.GetField(edit_.RangeFirst(), Field::FileName));
        accept();
    });
    connect(Button(QStringLiteral("Quit / Close")), &QPushButton::clicked, this, &QDialog::accept);
    // A right click renames a box directly; the event filter adds F2 for the box with the focus.
    for (auto* boxes : {&view_boxes_, &category_boxes_})
        for (QCheckBox* box : *boxes) {
            box->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(box, &QCheckBox::customContextMenuRequested, this, [this, box] { RenameBox(box); });
            box->installEventFilter(this);
        }
    // A click on a mixed box makes it checked. Tristate then goes off, so further clicks switch
    // between on and off and cannot bring the mixed state back.
    for (QCheckBox* box : view_boxes_)
        connect(box, &QCheckBox::clicked, this, [this, box] {
            box->setTristate(false);
            ClearMessage();
        });
    for (QCheckBox* box : category_boxes_)
        connect(box, &QCheckBox::clicked, this, [this, box] {
            box->setTristate(false);
            ClearMessage();
        });
    connect(swap_box_, &QCheckBox::clicked, this, [this] {
        swap_box_->setTristate(false);
        ClearMessage();
    });
    // textEdited reports typing but not setText, so filling the form does not count as an edit.
    for (QLineEdit* line : {art_edit_, a_art_edit_, a_alb_edit_})
        connect(line, &QLineEdit::textEdited, this, [this] { ClearMessage(); });
    connect(year_edit_, &QLineEdit::textEdited, this, [this] {
        // The first keystroke ends the grey that marks a mixed year.
        year_edit_->setStyleSheet({});
        ClearMessage();
    });
    LoadFormData();
    FitWindow(*this, QSize(632, 402));
}

// Compares the whole text, so "Quit" does not find "Quit / Close". Null when no button has the
// caption.
QPushButton* TAAEditForm::Button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Names go to boxes by position; boxes past the end of the list, or with a name of blanks only,
// get the blank caption.
void TAAEditForm::LoadViewCaptions(const QList<QCheckBox*>& boxes, const QStringList& view_names) {
    for (int i = 0; i < boxes.size(); ++i) {
        const QString name = i < view_names.size() ? view_names[i].trimmed() : QString();
        boxes[i]->setText(name.isEmpty() ? kBlankCaption : name);
    }
}

void TAAEditForm::LoadCategCaptions(const QList<QCheckBox*>& boxes, const QStringList& category_lines) {
    for (int i = 0; i < boxes.size(); ++i) {
        const QString caption = i < category_lines.size() ? CategoryCaption(category_lines[i]) : QString();
        boxes[i]->setText(caption.isEmpty() ? kBlankCaption : caption);
    }
}

void TAAEditForm::ClearMessage() { messages_->clear(); }

// State is a digit of the summary; anything other than '1' or '2' unchecks the box. Tristate is on
// only for a mixed box, so a plain one can never be clicked into the mixed state. Signals are held
// back while the box is set.
void TAAEditForm::SetTristateBox(QCheckBox* box, QChar state) {
    const QSignalBlocker block(box);
    box->setTristate(state == QLatin1Char('2'));
    box->setCheckState(state == QLatin1Char('2')   ? Qt::PartiallyChecked
                       : state == QLatin1Char('1') ? Qt::Checked
                                                   : Qt::Unchecked);
}

// Shows a three-digit pattern: 1 checks the button, 2 shows its dot, and the digit is kept in
// tags_. "202" leaves no button checked, shows the first and third dots and stores 2, 0, 2.
void TAAEditForm::SetButtons(int group, const QString& pattern) {
    QButtonGroup* buttons = groups_[size_t(group)];
    // An exclusive group refuses to uncheck its checked button, so a pattern without a 1 could not
    // clear the previous item's choice.
    buttons->setExclusive(false);
    for (int i = 0; i < 3; ++i) {
        const QChar d = At(pattern, i);
        buttons->button(i)->setChecked(d == QLatin1Char('1'));
        dots_[size_t(group * 3 + i)]->setVisible(d == QLatin1Char('2'));
        tags_[size_t(group * 3 + i)] = d.digitValue();
    }
    buttons->setExclusive(true);
}

// Once the user chooses, the mixed marks of the whole group are gone: choosing Moderate stores 0,
// 1, 0.
void TAAEditForm::ButtonsChosen(int group) {
    for (int i = 0; i < 3; ++i) {
        dots_[size_t(group * 3 + i)]->hide();
        tags_[size_t(group * 3 + i)] = groups_[size_t(group)]->button(i)->isChecked() ? 1 : 0;
    }
    ClearMessage();
}

// Read from tags_ rather than the buttons, because a button cannot tell mixed from off. An
// untouched group returns the pattern it was loaded with.
QString TAAEditForm::ButtonPattern(int group) const {
    QString pattern;
    for (int i = 0; i < 3; ++i)
        pattern += QString::number(tags_[size_t(group * 3 + i)]);
    return pattern;
}

// Fills the form from what edit_ loads. When edit_ reports failure the widgets keep what they
// show. Otherwise everything is overwritten, so edits have to be applied before this is called.
void TAAEditForm::LoadFormData() {
    if (!edit_.LoadFormData())
        return;
    const AASummary& summary = edit_.LoadedSummary();
    const bool track_artist_mode = hooks_.TrackArtistMode && hooks_.TrackArtistMode();
    Button(QStringLiteral("Update ID3 Tags"))->setEnabled(edit_.Mode() != AAEditMode::WholeLibrary);
    switch (edit_.Mode()) {
    case AAEditMode::WholeLibrary: header_->setCurrentIndex(2); break;
    case AAEditMode::Album:
        header_->setCurrentIndex(1);
        ap_lbl_->setText(ArtistCaption(track_artist_mode));
        a_art_edit_->setText(summary.artist);
        a_alb_edit_->setText(summary.album);
        a_alb_edit_->setFocus();
        // Puts the caret after the text and selects nothing, so typing adds to the title instead
        // of replacing it.
        a_alb_edit_->end(false);
        break;
    case AAEditMode::Artist:
        header_->setCurrentIndex(0);
        title_lbl_->setText(ArtistCaption(track_artist_mode));
        art_edit_->setText(summary.artist);
        art_edit_->setFocus();
        art_edit_->end(false);
        break;
    }
    LoadViewCaptions(QList<QCheckBox*>(view_boxes_.begin(), view_boxes_.end()),
                     hooks_.ViewNames ? hooks_.ViewNames() : QStringList());
    LoadCategCaptions(QList<QCheckBox*>(category_boxes_.begin(), category_boxes_.end()),
                      hooks_.CategoryNames ? hooks_.CategoryNames() : QStringList());
    setWindowTitle(edit_.Caption());
    // Set in every mode, though the box is only on the artist page, because EditedSummary reads it
    // in every mode.
    SetTristateBox(swap_box_, At(summary.swap, 0));
    for (int i = 0; i < 32; ++i) {
        SetTristateBox(view_boxes_[size_t(i)], At(summary.views, i));
        SetTristateBox(category_boxes_[size_t(i)], At(summary.categories, i));
    }
    SetButtons(0, summary.tempo);
    SetButtons(1, summary.loudness);
    year_edit_->setText(summary.year);
    // An empty style sheet takes the grey off again when the next item has a single year.
    year_edit_->setStyleSheet(summary.year == QLatin1String(MixedYear) ? QStringLiteral("color: grey") : QString());
}

AASummary TAAEditForm::EditedSummary() const {
    // Starts from the loaded summary, so fields without a widget in this mode, such as the artist
    // and album for the whole library, go back as they came.
    AASummary edited = edit_.LoadedSummary();
    if (edit_.Mode() == AAEditMode::Album) {
        edited.artist = a_art_edit_->text();
        edited.album = a_alb_edit_->text();
    } else if (edit_.Mode() == AAEditMode::Artist) {
        edited.artist = art_edit_->text();
    }
    edited.swap = BoxState(swap_box_);
    // Emptied first, because the loop appends one digit per box.
    edited.views.clear();
    edited.categories.clear();
    for (int i = 0; i < 32; ++i) {
        edited.views += BoxState(view_boxes_[size_t(i)]);
        edited.categories += BoxState(category_boxes_[size_t(i)]);
    }
    edited.tempo = ButtonPattern(0);
    edited.loudness = ButtonPattern(1);
    edited.year = year_edit_->text();
    return edited;
}

// Passes the widgets' state to edit_, with ask handed on as it is. False when edit_ reports that
// nothing was applied; the message line is then left alone.
bool TAAEditForm::UpdateAAInfo(bool ask) {
    if (!edit_.UpdateAAInfo(EditedSummary(), ask))
        return false;
    messages_->setText(QStringLiteral(" Changes applied"));
    return true;
}

void TAAEditForm::DoNextItem(int step) {
    ClearMessage();
    // Comes before the step, while edit_ still stands on the item being edited and before
    // LoadFormData overwrites the widgets.
    UpdateAAInfo(true);
    const int node = edit_.StepNode(step);
    // No node in that direction: the form stays on the present item.
    if (node < 0)
        return;
    // The new node is set before the tree is told and the form reloads, so both work with the new
    // item.
    edit_.ClickedTreeNode = node;
    if (hooks_.SelectTreeNode)
        hooks_.SelectTreeNode(node);
    LoadFormData();
}

void TAAEditForm::UpdateTags() {
    // Edits go into the records first, so the tags are written from the changed values.
    UpdateAAInfo(true);
    const LibraryRecords& records = edit_.Records();
    // The range is cut to the rows that exist: 5 to 9 with 8 records visits 5, 6 and 7, and a
    // range of -1 to -1 visits none.
    const int last = std::min(edit_.RangeLast(), records.Count() - 1);
    for (int row = std::max(edit_.RangeFirst(), 0); row <= last; ++row) {
        const QString file = records.GetField(row, Field::FileName);
        messages_->setText(QStringLiteral(" Updating ID3 Tag for File : ") +
                           messages_->fontMetrics().elidedText(file, Qt::ElideMiddle,
                                                               std::max(0, messages_->width() - 132)));
        // The loop does not return to the event loop, so the label would not be redrawn for each
        // file without this.
        messages_->repaint();
        if (hooks_.WriteRecordToTag)
            hooks_.WriteRecordToTag(row);
    }
    ClearMessage();
}

// Handles the keys the focused widget passes on. QDialog's own handler is not called: Enter
// applies instead of pressing a default button, and Escape accepts instead of rejecting. Neither
// Escape nor closing applies pending edits. Every key is accepted, so none travels on to a parent.
void TAAEditForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: UpdateAAInfo(true); break;
    case Qt::Key_Escape: accept(); break;
    case Qt::Key_PageUp: DoNextItem(-1); break;
    case Qt::Key_PageDown: DoNextItem(1); break;
    default: break;
    }
    event->accept();
}

// Wheel turns the focused widget does not use go to the hook as the vertical angle, and end here
// even without a hook.
void TAAEditForm::wheelEvent(QWheelEvent* event) {
    if (hooks_.MouseWheel)
        hooks_.MouseWheel(event->angleDelta().y());
    event->accept();
}

// Sees the events of the dots, the view and category boxes and the year box before they do.
// Returning true keeps the event from the widget.
bool TAAEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 6; ++i)
            if (watched == dots_[size_t(i)]) {
                // Dots 0 to 2 belong to tempo and 3 to 5 to loudness: dot 4 is loud_[1] in group 4
                // / 3 = 1.
                QRadioButton* button = i < 3 ? tempo_[size_t(i)] : loud_[size_t(i - 3)];
                button->setChecked(true);
                // setChecked does not emit clicked, so the dots and tags are updated by a direct
                // call.
                ButtonsChosen(i / 3);
                return true;
            }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2)
        if (auto* box = qobject_cast<QCheckBox*>(watched); box && box != swap_box_) {
            RenameBox(box);
            return true;
        }
    // Overtype in a full year box.
    if (watched == year_edit_ && event->type() == QEvent::KeyPress)
        OvertypeFullBox(*year_edit_, *static_cast<QKeyEvent*>(event), true);
    // Whatever was not handled above still reaches its widget, including the key presses of the
    // year box.
    return QDialog::eventFilter(watched, event);
}

// Lets the user edit a box's caption and reports the full list of names to the matching hook.
// Views keep their places. Categories may come back in another order, so their captions, states
// and focus are set again afterwards.
void TAAEditForm::RenameBox(QCheckBox* box) {
    if (!hooks_.EditCaption)
        return;
    // The editor starts 16 pixels in and is 16 narrower, so it ends at the box's right edge: a box
    // 120 wide gives 104.
    const QPoint at = box->mapToGlobal(QPoint(16, 0));
    const QString caption = hooks_.EditCaption(at.x(), box->width() - 16, at.y(), box->font(), box->text());
    box->setText(caption);
    const auto view = std::find(view_boxes_.begin(), view_boxes_.end(), box);
    if (view != view_boxes_.end()) {
        QStringList names;
        // All 32 names go out in box order, since a name's position says which view it belongs to;
        // an unnamed box gives an empty string.
        for (QCheckBox* b : view_boxes_)
            names << b->text().trimmed();
        if (hooks_.ViewsRenamed)
            hooks_.ViewsRenamed(names);
        return;
    }
    // Read before CategoriesRenamed runs, because the old lines supply the index each name must
    // keep.
    const QStringList old = hooks_.CategoryNames ? hooks_.CategoryNames() : QStringList();
    QStringList lines;
    for (int i = 0; i < 32; ++i) {
        QString name = UnescapeAmpersands(category_boxes_[size_t(i)]->text()).trimmed();
        if (name.isEmpty())
            name = QString::fromLatin1(FreeCategoryName);
        // The index is the last two characters of the old line, or the box number in two digits
        // when there is none: box 7 named Jazz gives "Jazz", a tab and "07".
        const QString index = i < old.size() ? old[i].right(2) : QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        lines << name + QLatin1Char('\t') + index;
    }
    if (hooks_.CategoriesRenamed)
        hooks_.CategoriesRenamed(lines);
    // Asked for again after the hook, to pick up the order the names now have.
    const QStringList sorted = hooks_.CategoryNames ? hooks_.CategoryNames() : lines;
    LoadCategCaptions(QList<QCheckBox*>(category_boxes_.begin(), category_boxes_.end()), sorted);
    // The digits follow the category order, so they are refreshed before the boxes are set from
    // them; the old ones could tick the wrong category.
    edit_.RefreshCategories();
    const QString categories = edit_.LoadedSummary().categories;
    for (int i = 0; i < 32; ++i) {
        SetTristateBox(category_boxes_[size_t(i)], At(categories, i));
        // The focus follows the renamed category to its new box. Blank captions are passed over,
        // since several boxes can share one.
        if (category_boxes_[size_t(i)]->text() == caption && !caption.trimmed().isEmpty())
            category_boxes_[size_t(i)]->setFocus();
    }
}
