/*
 * Lays out the page's 64 check boxes, its tempo and loudness buttons and the cover panel, and
 * turns their state into the settings for the copied tracks' records. An event filter on the boxes
 * sends a right click or F2 to RenameBox. A view's new name is reported and stays in place, while
 * a category's new name may re-sort the list, so ticks, captions and focus are then moved to
 * match. The order of the two box vectors is what links a box to its view or category.
 */
#include "cdcopy/VLDatabasePage.h"

#include "library/CategoryList.h"
#include "library/TextHelpers.h"
#include "library/ui/TAAEditForm.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

#include <algorithm>
#include <utility>

namespace {

// The view boxes take the names CheckBox33 to CheckBox64, so the category numbers jump from 32 to
// 65.
constexpr int kCategoryBoxNumbers[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                       19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 65, 66};

QLabel* Caption(QWidget* parent, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->move(at);
    label->adjustSize();
    return label;
}

}  // namespace

// The widgets belong to their Qt parents; the vectors and pointers kept here only refer to them.
// Captions are loaded before the final layout, because the column width depends on them.
VLDatabasePage::VLDatabasePage(QWidget* page, QWidget* form, DatabasePageHooks hooks, CoverPanelHooks cover_hooks)
    : hooks_(std::move(hooks)) {
    auto* views = new QWidget(page);
    views->setObjectName(QStringLiteral("LibraryViewPnl"));
    views->setGeometry(8, 8, 395, 170);
    Caption(views, QStringLiteral("Library Views"), QPoint(0, 0));
    for (int i = 0; i < 32; ++i) {
        auto* box = new QCheckBox(views);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(33 + i));
        // Boxes fill columns of four from top to bottom: box 5 goes to column 1, row 1, at x 52
        // and y 54.
        box->setGeometry(4 + i / 4 * 48, 18 + i % 4 * 36, 47, 32);
        // The first view starts ticked, so AnyViewTicked holds on a fresh page.
        box->setChecked(i == 0);
        view_boxes_.push_back(box);
    }
    auto* categories = new QWidget(page);
    categories->setObjectName(QStringLiteral("DAECategPnl"));
    categories->setGeometry(8, 182, 395, 170);
    Caption(categories, QStringLiteral("Category"), QPoint(0, 0));
    for (int i = 0; i < 32; ++i) {
        auto* box = new QCheckBox(categories);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(kCategoryBoxNumbers[i]));
        box->setGeometry(4 + i / 4 * 48, 18 + i % 4 * 36, 47, 32);
        category_boxes_.push_back(box);
    }
    TAAEditForm::LoadViewCaptions(QList<QCheckBox*>(view_boxes_.begin(), view_boxes_.end()), hooks_.view_names);
    TAAEditForm::LoadCategCaptions(QList<QCheckBox*>(category_boxes_.begin(), category_boxes_.end()),
                                   hooks_.category_names ? hooks_.category_names() : QStringList());
    for (auto* boxes : {&view_boxes_, &category_boxes_})
        for (QCheckBox* box : *boxes)
            box->installEventFilter(this);

    // Each group gets a parent widget of its own, since Qt makes radio buttons exclusive among
    // siblings; with a shared parent, choosing a tempo would clear the loudness.
    const auto radio_group = [page](const char* title, int top,
                                    std::initializer_list<std::pair<const char*, const char*>> items) {
        auto* group = new QWidget(page);
        group->setGeometry(8, top, 300, 24);
        Caption(group, QString::fromLatin1(title), QPoint(0, 4));
        std::vector<QRadioButton*> buttons;
        int left = 80;
        for (const auto& [name, text] : items) {
            auto* button = new QRadioButton(QString::fromLatin1(text), group);
            button->setObjectName(QString::fromLatin1(name));
            button->setGeometry(left, 0, 80, 24);
            left += 80;
            buttons.push_back(button);
        }
        // The second button is the default, so a group needs at least two items.
        buttons[1]->setChecked(true);
        // The group holds its last button whole.
        group->resize(std::max(group->width(), left), group->height());
        return buttons;
    };
    // The middle button is not kept, because RecordSettings takes "neither outer button checked"
    // as moderate.
    const auto tempo = radio_group("Tempo", 358, {{"TempoSRB", "Slow"}, {"TempoMRB", "Moderate"}, {"TempoFRB", "Fast"}});
    TempoSRB_ = tempo[0];
    TempoFRB_ = tempo[2];
    const auto loud = radio_group("Loudness", 386, {{"LoudSRB", "Soft"}, {"LoudMRB", "Moderate"}, {"LoudLRB", "Loud"}});
    LoudSRB_ = loud[0];
    LoudLRB_ = loud[2];
    cover_ = std::make_unique<CoverPanel>(page, form, std::move(cover_hooks));

    // The boxes' columns are as wide as the widest caption needs in this system's font;
    // the cover panel moves right of them.
    int cell = 48;
    for (const auto* boxes : {&view_boxes_, &category_boxes_})
        for (const QCheckBox* box : *boxes)
            cell = std::max(cell, box->minimumSizeHint().width() + 1);
    for (const auto* boxes : {&view_boxes_, &category_boxes_})
        for (int i = 0; i < int(boxes->size()); ++i)
            (*boxes)[size_t(i)]->setGeometry(4 + i / 4 * cell, 18 + i % 4 * 36, cell - 1, 32);
    // A widest hint of 60 makes cell 61, the boxes 60 wide and the panels 8 + 488 = 496. The views
    // panel's right edge is then at 503, and a cover panel left of 509 moves there.
    const int panel_width = std::max(395, 8 + 8 * cell);
    views->resize(panel_width, views->height());
    categories->resize(panel_width, categories->height());
    if (QWidget* cover = page->findChild<QWidget*>(QStringLiteral("CDCoverPnl"), Qt::FindDirectChildrenOnly))
        cover->move(std::max(cover->x(), views->geometry().right() + 6), cover->y());
}

VLDatabasePage::~VLDatabasePage() = default;

// Adds one character per box in vector order, '1' for ticked. On a fresh page the views get a '1'
// and 31 zeros, the categories 32 zeros, and tempo and loudness are both 'm'.
CopyRecordSettings VLDatabasePage::RecordSettings() const {
    CopyRecordSettings settings;
    for (QCheckBox* box : view_boxes_)
        settings.views += box->isChecked() ? u'1' : u'0';
    for (QCheckBox* box : category_boxes_)
        settings.categories += box->isChecked() ? u'1' : u'0';
    settings.tempo = TempoSRB_->isChecked() ? u's' : TempoFRB_->isChecked() ? u'f' : u'm';
    settings.loud = LoudSRB_->isChecked() ? u's' : LoudLRB_->isChecked() ? u'l' : u'm';
    return settings;
}

bool VLDatabasePage::AnyViewTicked() const {
    return std::any_of(view_boxes_.begin(), view_boxes_.end(), [](const QCheckBox* box) { return box->isChecked(); });
}

// Returning true keeps the handled press from the check box; other events go on to it as usual.
bool VLDatabasePage::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QCheckBox*>(watched);
    if (box && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        RenameBox(box);
        return true;
    }
    if (box && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        RenameBox(box);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// An empty caption from the editor leaves everything unchanged. The vector that holds the box
// decides whether this is a view or a category.
void VLDatabasePage::RenameBox(QCheckBox* box) {
    box->setFocus();
    if (!hooks_.edit_caption)
        return;
    // The editor starts 16 pixels into the box and is 16 narrower, so both end at the same right
    // edge.
    const QPoint at = box->mapToGlobal(QPoint(16, 0));
    const QString caption = hooks_.edit_caption(at.x(), box->width() - 16, at.y(), box->font(), box->text());
    if (caption.isEmpty())
        return;
    box->setText(caption);
    if (std::find(view_boxes_.begin(), view_boxes_.end(), box) != view_boxes_.end()) {
        QStringList names;
        // The hook expects the full list of names, not just the changed one.
        for (const QCheckBox* view : view_boxes_)
            names << view->text().trimmed();
        if (hooks_.views_renamed)
            hooks_.views_renamed(names);
        return;
    }
    RenameCategory(caption);
}

// Builds the lines from the boxes as they now read, lets the hook store and sort them, then brings
// the boxes into the new order. The new caption must already be in its box.
void VLDatabasePage::RenameCategory(const QString& caption) {
    const QStringList old = hooks_.category_names ? hooks_.category_names() : QStringList();
    QStringList lines;
    for (int i = 0; i < 32; ++i) {
        QString name = UnescapeAmpersands(category_boxes_[size_t(i)]->text()).trimmed();
        // A blank name gets the free-category text, so each of the 32 places still has a line.
        if (name.isEmpty())
            name = QString::fromLatin1(FreeCategoryName);
        // The number is the last two characters of the old line and stays with the category
        // through rename and sort. With no old line the place itself is used, so 7 gives "07".
        const QString number = i < old.size() ? old[i].right(2) : QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        lines << name + u'\t' + number;
    }
    const QList<int> old_places = hooks_.categories_renamed ? hooks_.categories_renamed(lines) : QList<int>();
    // The ticks move with their categories.
    std::vector<bool> ticked;
    // The ticks are copied first because the loop below overwrites boxes it may still need to
    // read. If old_places[0] is 5, box 0 takes the tick box 5 had; with no places returned, the
    // ticks stay put.
    for (const QCheckBox* box : category_boxes_)
        ticked.push_back(box->isChecked());
    for (int i = 0; i < 32 && i < old_places.size(); ++i)
        if (old_places[i] >= 0 && old_places[i] < 32)
            category_boxes_[size_t(i)]->setChecked(ticked[size_t(old_places[i])]);
    TAAEditForm::LoadCategCaptions(QList<QCheckBox*>(category_boxes_.begin(), category_boxes_.end()),
                                   hooks_.category_names ? hooks_.category_names() : lines);
    // The focus follows the renamed category to its sorted place; of equal captions the first gets
    // it.
    for (QCheckBox* box : category_boxes_)
        if (box->text() == caption) {
            box->setFocus();
            break;
        }
}
