/*
 * Turns the state of a window full of check boxes and edit fields into library filter settings and
 * back. Boxes and SetBoxes carry the whole state as one FilterBoxes value, and showing, clearing
 * and applying the filter all go through them. The settings, the remembered ticks and the category
 * names are references to the caller's objects, so changes take effect there directly. Applying
 * stores the settings first, then closes the window, then calls the hook that switches the filter.
 * An event filter on the child widgets sees keys before the controls do and starts category
 * renaming.
 */
#include "library/ui/TFilterForm.h"

#include "library/ui/WidgetHelpers.h"

#include "library/EventLog.h"
#include "library/ui/WindowPlacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace {

constexpr int kFilterHelpContext = 3500;

QCheckBox* Box(const QString& text, const QString& name, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// Element i of the result belongs to boxes[i], and Tick below writes back in the same order. Every
// pointer must be set, so neither may run before the constructor has filled the arrays.
template <size_t N>
std::array<bool, N> Ticks(const std::array<QCheckBox*, N>& boxes) {
    std::array<bool, N> ticks{};
    for (size_t i = 0; i < N; ++i)
        ticks[i] = boxes[i]->isChecked();
    return ticks;
}

template <size_t N>
void Tick(const std::array<QCheckBox*, N>& boxes, const std::array<bool, N>& ticks) {
    for (size_t i = 0; i < N; ++i)
        boxes[i]->setChecked(ticks[i]);
}

}  // namespace

// Builds the controls, then connects them, and installs the event filter last: findChildren
// returns just the widgets that exist at that moment, nested ones included. A control added after
// that loop would not have its keys handled by HandleKey.
TFilterForm::TFilterForm(LibraryFilterSettings& filter, FilterWindowMemory& memory, QStringList& category_names,
                         MessageDialog& dialog, Hooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), filter_(filter), memory_(memory),
      category_names_(category_names), dialog_(dialog), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("FilterForm"));
    setWindowTitle(QStringLiteral("Library Filter"));
    setModal(true);
    setProperty("HelpContext", kFilterHelpContext);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    auto* left = new QVBoxLayout;
    row->addLayout(left, 1);

    auto* words_row = new QHBoxLayout;
    words_row->addWidget(new QLabel(QStringLiteral("Search for "), this));
    Words = new QLineEdit(this);
    Words->setObjectName(QStringLiteral("Words"));
    words_row->addWidget(Words, 1);
    left->addLayout(words_row);
    auto* fields_row = new QHBoxLayout;
    fields_row->addWidget(new QLabel(QStringLiteral("in "), this));
    Artists = Box(QStringLiteral("Artists"), QStringLiteral("ArtistsCB"), this);
    Albums = Box(QStringLiteral("Albums"), QStringLiteral("AlbumsCB"), this);
    Tracks = Box(QStringLiteral("Tracks"), QStringLiteral("TracksCB"), this);
    Comments = Box(QStringLiteral("Comments"), QStringLiteral("CommentsCB"), this);
    for (QCheckBox* box : {Artists, Albums, Tracks, Comments})
        fields_row->addWidget(box);
    left->addLayout(fields_row);

    auto* categories = new QGroupBox(QStringLiteral("Category "), this);
    auto* category_layout = new QVBoxLayout(categories);
    category_layout->setContentsMargins(2, 2, 2, 2);
    CatPnl = new QWidget(categories);
    CatPnl->setObjectName(QStringLiteral("CatPnl"));
    auto* category_grid = new QGridLayout(CatPnl);
    category_grid->setContentsMargins(0, 0, 0, 0);
    category_grid->setSpacing(0);
    for (int i = 0; i < CategoryCount; ++i) {
        QCheckBox* box = Box(QString(), QStringLiteral("CatCB%1").arg(i), CatPnl);
        QFont font = box->font();
        font.setPixelSize(10);
        box->setFont(font);
        CategoryBoxes[size_t(i)] = box;
        // Fills the grid column by column, eight boxes to each: box 10 goes to row 2 of column 1.
        // The names are set later by CaptionCategories, as the boxes start without text.
        category_grid->addWidget(box, i % 8, i / 8);
    }
    category_layout->addWidget(CatPnl);
    left->addWidget(categories, 1);

    auto* measures = new QHBoxLayout;
    // Builds one titled group of three boxes and stores them in the caller's array. The box's
    // index is added to the prefix for its object name, so the Tempo boxes become TempoCB0 to
    // TempoCB2.
    const auto three = [this, measures](const QString& title, const QString& panel_name, const QStringList& texts,
                                        const QString& prefix, std::array<QCheckBox*, 3>& boxes) {
        auto* group = new QGroupBox(this);
        group->setObjectName(panel_name);
        auto* column = new QVBoxLayout(group);
        column->setContentsMargins(2, 2, 2, 2);
        auto* label = new QLabel(title, group);
        label->setToolTip(panel_name);
        column->addWidget(label);
        for (size_t i = 0; i < 3; ++i) {
            boxes[i] = Box(texts[qsizetype(i)], prefix + QString::number(i), group);
            column->addWidget(boxes[i]);
        }
        measures->addWidget(group);
    };
    three(QStringLiteral("Tempo "), QStringLiteral("U5Tempo"),
          {QStringLiteral("Slow"), QStringLiteral("Moderate"), QStringLiteral("Fast")}, QStringLiteral("TempoCB"),
          TempoBoxes);
    three(QStringLiteral(" Loudness "), QStringLiteral("U5Loudness"),
          {QStringLiteral("Soft"), QStringLiteral("Moderate"), QStringLiteral("Loud")}, QStringLiteral("LoudnessCB"),
          LoudnessBoxes);
    auto* year_group = new QGroupBox(QStringLiteral(" Year "), this);
    auto* year_column = new QVBoxLayout(year_group);
    YearCB = Box(QString(), QStringLiteral("YearCB"), year_group);
    Year = new QLineEdit(year_group);
    Year->setObjectName(QStringLiteral("Year"));
    Year->setFixedWidth(48);
    auto* year_row = new QHBoxLayout;
    year_row->addWidget(YearCB);
    year_row->addWidget(Year);
    year_column->addLayout(year_row);
    OnlineCB = Box(QStringLiteral("Online Tracks Only"), QStringLiteral("OnlineCB"), year_group);
    year_column->addWidget(OnlineCB);
    measures->addWidget(year_group);
    left->addLayout(measures);

    auto* right = new QVBoxLayout;
    row->addLayout(right);
    auto* scope = new QGroupBox(QStringLiteral("Search in "), this);
    auto* scope_column = new QVBoxLayout(scope);
    CurrentViewRB = new QRadioButton(QStringLiteral("Current View"), scope);
    CurrentViewRB->setObjectName(QStringLiteral("CurrentViewRB"));
    EntireLibraryRB = new QRadioButton(QStringLiteral("Entire Library"), scope);
    EntireLibraryRB->setObjectName(QStringLiteral("EntireLibraryRB"));
    scope_column->addWidget(CurrentViewRB);
    scope_column->addWidget(EntireLibraryRB);
    right->addWidget(scope);
    auto* overrides = new QGroupBox(QStringLiteral("Override "), this);
    auto* override_column = new QVBoxLayout(overrides);
    SelectAllCB = Box(QStringLiteral("Select All"), QStringLiteral("SelectAllCB"), overrides);
    SelectNoneCB = Box(QStringLiteral("Select None"), QStringLiteral("SelectNoneCB"), overrides);
    override_column->addWidget(SelectAllCB);
    override_column->addWidget(SelectNoneCB);
    right->addWidget(overrides);
    const auto button = [this, right](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Keeps Qt from making a button the default one; Enter is handled in HandleKey and means
        // Filter View wherever the focus is.
        b->setAutoDefault(false);
        right->addWidget(b);
        return b;
    };
    right->addStretch(1);
    CloseBtn = button(QStringLiteral("Close"), QStringLiteral("CloseBtn"));
    ClearBtn = button(QStringLiteral("Clear Filter"), QStringLiteral("ClearBtn"));
    ReplaceViewBtn = button(QStringLiteral("Replace View"), QStringLiteral("ReplaceViewBtn"));
    AddToViewBtn = button(QStringLiteral("Add To View"), QStringLiteral("AddToViewBtn"));
    FilterViewBtn = button(QStringLiteral("Filter View"), QStringLiteral("FilterViewBtn"));

    connect(CloseBtn, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearFilterBtnClick(); });
    connect(FilterViewBtn, &QPushButton::clicked, this, [this] { FilterViewBtnClick(); });
    // Any answer but Yes leaves the window open and the settings untouched. The flag is set before
    // FilterViewBtnClick because that method hands the current filter_ to FilterSettingsFromBoxes
    // along with the boxes.
    connect(ReplaceViewBtn, &QPushButton::clicked, this, [this] {
        if (!ChangeView())
            return;
        filter_.ReplaceView = true;
        FilterViewBtnClick();
    });
    connect(AddToViewBtn, &QPushButton::clicked, this, [this] {
        if (!ChangeView())
            return;
        filter_.AddToView = true;
        FilterViewBtnClick();
    });
    // A click (mouse-up or Space released) on one override unticks the other.
    connect(SelectAllCB, &QCheckBox::clicked, this, [this] { SelectNoneCB->setChecked(false); });
    // The clicked signal comes from user action and not from setChecked, so the two handlers do
    // not set each other off, and SetBoxes can restore both boxes without triggering them. Both
    // may be unticked at once.
    connect(SelectNoneCB, &QCheckBox::clicked, this, [this] { SelectAllCB->setChecked(false); });

    // Keys are seen before the controls get them.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    FitWindow(*this, QSize(430, 292));
}

// Takes a snapshot of the controls without changing filter_ or memory_. Of the two scope buttons
// only EntireLibraryRB is read, since they exclude each other.
FilterBoxes TFilterForm::Boxes() const {
    FilterBoxes boxes;
    boxes.words = Words->text();
    boxes.year = Year->text();
    boxes.artists = Artists->isChecked();
    boxes.albums = Albums->isChecked();
    boxes.tracks = Tracks->isChecked();
    boxes.comments = Comments->isChecked();
    boxes.year_on = YearCB->isChecked();
    boxes.online_only = OnlineCB->isChecked();
    boxes.entire_library = EntireLibraryRB->isChecked();
    boxes.select_all = SelectAllCB->isChecked();
    boxes.select_none = SelectNoneCB->isChecked();
    boxes.categories = Ticks(CategoryBoxes);
    boxes.tempo = Ticks(TempoBoxes);
    boxes.loudness = Ticks(LoudnessBoxes);
    return boxes;
}

// The counterpart of Boxes: a field added to one must be added to the other, or clearing the
// filter would lose or ignore it. The scope is set by checking the wanted radio button, which
// unchecks its neighbour; unchecking one would not select the other.
void TFilterForm::SetBoxes(const FilterBoxes& boxes) {
    Words->setText(boxes.words);
    Year->setText(boxes.year);
    Artists->setChecked(boxes.artists);
    Albums->setChecked(boxes.albums);
    Tracks->setChecked(boxes.tracks);
    Comments->setChecked(boxes.comments);
    YearCB->setChecked(boxes.year_on);
    OnlineCB->setChecked(boxes.online_only);
    (boxes.entire_library ? EntireLibraryRB : CurrentViewRB)->setChecked(true);
    SelectAllCB->setChecked(boxes.select_all);
    SelectNoneCB->setChecked(boxes.select_none);
    Tick(CategoryBoxes, boxes.categories);
    Tick(TempoBoxes, boxes.tempo);
    Tick(LoudnessBoxes, boxes.loudness);
}

// Captions follow the position in category_names_. QStringList::value gives an empty string past
// the end, so a list shorter than CategoryCount does no harm to the loop.
void TFilterForm::CaptionCategories() {
    for (int i = 0; i < CategoryCount; ++i)
        CategoryBoxes[size_t(i)]->setText(CategoryCaption(category_names_.value(i)));
}

void TFilterForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Setting up happens on the first showing only. Should the window be shown again, for instance
    // after being minimised, the ticks and words entered so far stay as they are.
    if (set_up_)
        return;
    set_up_ = true;
    CaptionCategories();
    SetBoxes(BoxesForShowing(filter_, memory_));
    if (parentWidget())
        CentreOnWindow(*this, *parentWidget());
    Words->setFocus();
}

// The order matters. The boxes are read once, memory_ and filter_ are updated from that copy, and
// the window is closed before the hook runs, so the hook already finds the new settings. The hook
// is called without a test and must be set, and this object must still exist after done returns.
void TFilterForm::FilterViewBtnClick() {
    const FilterBoxes boxes = Boxes();
    memory_.categories = boxes.categories;
    memory_.tempo = boxes.tempo;
    memory_.loudness = boxes.loudness;
    // The previous settings go in as the second argument, including a ReplaceView or AddToView
    // flag set just before by the button handlers.
    filter_ = FilterSettingsFromBoxes(boxes, filter_);
    done(QDialog::Accepted);
    hooks_.FilterOnOffBtnClick();
}

bool TFilterForm::ChangeView() {
    return dialog_.ShowMessageDialog(QStringLiteral("You are about to modify the current Library View.\r"
                                                    "This can only be undone by restoring the database\r"
                                                    "from a backup copy.\r\rContinue ?"),
                                     MsgAlign::Centre, DialogWarning, ButtonYes | ButtonNo, NoDialogSlot,
                                     false) == DialogYes;
}

// Starts from the current controls, so whatever ClearFilterBoxes leaves alone stays as shown. Only
// the window changes here: filter_ keeps its value until the filter is applied.
void TFilterForm::ClearFilterBtnClick() {
    FilterBoxes boxes = Boxes();
    ClearFilterBoxes(boxes);
    SetBoxes(boxes);
}

// Edits one caption, rebuilds the category lines from all captions, then lets the hook sort them.
// Sorting can move categories to other boxes, so everything stored by position has to be moved
// along before the captions are redrawn.
void TFilterForm::RenameCategory(int i) {
    QCheckBox* box = CategoryBoxes[size_t(i)];
    // The editor begins 16 pixels inside the box and is 16 pixels narrower, so both end at the
    // same right edge: over a box 100 pixels wide the editor gets 84.
    const QPoint place = box->mapToGlobal(QPoint(16, 0));
    const QString caption = hooks_.EditCaption(place.x(), box->width() - 16, place.y(), box->font(), box->text());
    // An empty result stands for no change, so a category cannot be renamed to an empty caption.
    if (caption.isEmpty())
        return;
    box->setText(caption);
    // The captions are gathered in box order, the renamed one among them, and the old lines are
    // passed in with them.
    QStringList captions;
    for (QCheckBox* b : CategoryBoxes)
        captions.append(b->text());
    category_names_ = CategoryLinesFromCaptions(captions, category_names_);
    try {
        // The ticks and the category mask follow their categories to their new places.
        const QList<int> old_index = hooks_.SortCategories ? hooks_.SortCategories() : QList<int>();
        // All three moves use the same old_index, whose entry n is the old place of the category
        // now at n. If it begins with 2, the first box takes over the tick that the third one had.
        // The ticks on screen, the remembered ticks and the mask in filter_ must move together, or
        // they would refer to different categories.
        Tick(CategoryBoxes, MoveCategoryTicks(Ticks(CategoryBoxes), old_index));
        memory_.categories = MoveCategoryTicks(memory_.categories, old_index);
        filter_.CategoryFilter = MoveCategoryFilter(filter_.CategoryFilter, old_index);
    } catch (const std::exception& error) {
        // After a failure the renamed lines assigned above remain in category_names_, and the
        // steps after the throwing one are skipped. The captions are still redrawn below from that
        // list.
        WriteEventLog(QString::fromLocal8Bit(error.what()));
    }
    CaptionCategories();
    // Looks the category up by its caption because box belongs to a position, not to a category,
    // and may now show another name. The first match gets the focus; without a match the focus
    // stays where it is.
    for (QCheckBox* b : CategoryBoxes)
        if (b->text() == caption) {
            b->setFocus();
            break;
        }
}

// Every way of closing ends here, Escape and the window's own reject included, so the words are
// remembered even when no filter was applied. The result passed in is ignored.
void TFilterForm::done(int) {
    memory_.words_text = Words->text();
    QDialog::done(QDialog::Accepted);
}

// Returns true when the key is used up. Enter applies the filter, while Escape closes without
// touching filter_. Anything else is offered to the player, and false lets the key go on to the
// control, which is how typing reaches the edit fields.
bool TFilterForm::HandleKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FilterViewBtnClick();
        return true;
    case Qt::Key_Escape:
        done(QDialog::Accepted);
        return true;
    default:
        return hooks_.PlayerKeyDown && hooks_.PlayerKeyDown(event->key(), event->modifiers());
    }
}

void TFilterForm::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}

// Returning true keeps the event from the watched control. A right click or F2 on a category box
// renames it, and index i is the box's position in CategoryBoxes. F2 has to be tested before the
// general key handling, which would offer it to the player first; on other controls F2 does go
// that way.
bool TFilterForm::eventFilter(QObject* watched, QEvent* event) {
    const auto* box = qobject_cast<QCheckBox*>(watched);
    const auto category = box ? std::find(CategoryBoxes.begin(), CategoryBoxes.end(), box) : CategoryBoxes.end();
    if (category != CategoryBoxes.end()) {
        const int i = int(category - CategoryBoxes.begin());
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            RenameCategory(i);
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
            RenameCategory(i);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void TFilterForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    moving_ = true;
    // Remembers where inside the window it was grabbed. With the window at (400, 250) and the
    // pointer at (500, 300) the offset is (100, 50); when the pointer reaches (520, 310),
    // mouseMoveEvent puts the window at (420, 260). Screen coordinates are used because local ones
    // shift as the window moves.
    move_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    setCursor(Qt::SizeAllCursor);
}

void TFilterForm::mouseMoveEvent(QMouseEvent* event) {
    if (moving_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - move_offset_);
}

void TFilterForm::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button ends the drag, and the cursor set at its start is taken back here.
    if (moving_ && event->button() == Qt::LeftButton) {
        moving_ = false;
        unsetCursor();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

// The hook gets the fixed point (20, 5), not the pointer's position. The event is accepted even
// without a hook, so it does not reach the parent.
void TFilterForm::wheelEvent(QWheelEvent* event) {
    if (hooks_.MouseWheel)
        hooks_.MouseWheel(event->angleDelta().y(), QPoint(20, 5));
    event->accept();
}
