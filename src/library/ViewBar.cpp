/*
 * Keeps a window of consecutive library views on a row of buttons, and applies renames, moves and
 * drops to the library's view names and records. Button positions are turned into view numbers by
 * ButtonView, which adds the first visible view. That first view is -1 until LoadViewButtonBar has
 * run, and until then there are no buttons to act on. Moving a view changes both its name and the
 * view flags of the records, since the flags are addressed by view number.
 */
#include "library/ViewBar.h"

#include "library/BusySlot.h"
#include "library/LibraryViews.h"
#include "library/RecordFields.h"
#include "library/TextHelpers.h"

#include <algorithm>

namespace {

// Reads the last row of a group from field n of its first row. A value that is not a number, lies
// before row or is past the last record falls back to row, so the range holds at least that one
// record.
int RangeEnd(const LibraryRecords& records, int row, int n) {
    const std::optional<qint64> value = ParseIntField(FieldView(records.At(row), n));
    return value && *value >= row && *value < records.Count() ? int(*value) : row;
}

}  // namespace

void ViewBar::SetCurrentView(int view) {
    current_view_ = std::clamp(view, 0, LibraryViewCount - 1);
}

int ViewBar::ButtonFontIndex(int width) {
    if (width < 50)
        return 7;
    if (width < 60)
        return 8;
    return 9;
}

int ViewBar::ButtonsThatFit(int space, int button_width) {
    if (button_width <= 0)
        return 1;
    // The division rounds down: a space of 500 with buttons 60 wide gives 8, subject to the upper
    // limit. At least one button remains even when the space is too narrow.
    return std::clamp(space / button_width, 1, MaxViewButtons);
}

void ViewBar::SetupViewBtnPnl(int space, int button_width) {
    // The count must be set before the reload, because the clamp on the first view depends on it.
    button_count_ = ButtonsThatFit(space, button_width);
    if (first_view_ != -1)
        LoadViewButtonBar(first_view_);
}

void ViewBar::LoadViewButtonBar(int first) {
    first = std::max(first, 0);
    // Stops the window at the last view: with 8 buttons, the first view can be at most
    // LibraryViewCount - 8.
    first_view_ = std::min(first, LibraryViewCount - button_count_);
}

QList<ViewButtonFace> ViewBar::Buttons() const {
    QList<ViewButtonFace> faces;
    if (first_view_ < 0)
        return faces;
    const QStringList& names = db_.ViewNames();
    for (int i = 0; i < button_count_; ++i) {
        const int view = first_view_ + i;
        // value() gives an empty caption when the name list is shorter than the view number.
        faces.append(ViewButtonFace{view, names.value(view), view == current_view_});
    }
    return faces;
}

QString ViewBar::CurrentViewCaption() const {
    return db_.ViewNames().value(current_view_);
}

void ViewBar::RefreshViewButtons() {
    db_.State().ViewNamesChanged = true;
    db_.StatusView().ShowViewNames();
}

bool ViewBar::ScrollViewsRight() {
    if (first_view_ <= 0)
        return false;
    // The captions move right, so the window itself starts one view earlier.
    LoadViewButtonBar(first_view_ - 1);
    return true;
}

bool ViewBar::ScrollViewsLeft() {
    if (first_view_ < 0 || first_view_ + button_count_ >= LibraryViewCount)
        return false;
    LoadViewButtonBar(first_view_ + 1);
    return true;
}

int ViewBar::ButtonView(int button) const {
    if (first_view_ < 0 || button < 0 || button >= button_count_)
        return -1;
    return first_view_ + button;
}

bool ViewBar::SelectButton(int button) {
    const int view = ButtonView(button);
    if (view < 0)
        return false;
    current_view_ = view;
    return true;
}

bool ViewBar::RenameView(int button, const QString& caption) {
    const int view = ButtonView(button);
    if (view < 0 || caption.isEmpty() || view >= db_.ViewNames().size())
        return false;
    db_.ViewNames()[view] = caption;
    RefreshViewButtons();
    return true;
}

bool ViewBar::MoveView(int button, int step) {
    const int view = ButtonView(button);
    // Only the sign of step counts; zero moves the view up by one like a positive step.
    const int target = view + (step < 0 ? -1 : 1);
    QStringList& names = db_.ViewNames();
    if (view < 0 || target < 0 || target >= LibraryViewCount || target >= names.size())
        return false;
    BusySlot busy;
    names.swapItemsAt(view, target);
    LibraryRecords& records = db_.Records();
    for (int row = 0; row < records.Count(); ++row) {
        QString views = GetField(records.At(row), Field::LibraryViews);
        // The two flags trade places along with the names, so each record stays in the same named
        // views. With view 4 ticked and 5 not, a is '1' and b is '0', and the result has 4 clear
        // and 5 ticked. Equal flags need no write.
        const QChar a = FlagSet(views, view) ? QLatin1Char('1') : QLatin1Char('0');
        const QChar b = FlagSet(views, target) ? QLatin1Char('1') : QLatin1Char('0');
        if (a != b)
            db_.SetRecordField(row, WithFlag(WithFlag(views, view, b), target, a), Field::LibraryViews);
    }
    // The current view follows its name to the new number, whichever of the two swapped views it
    // was.
    if (current_view_ == view)
        current_view_ = target;
    else if (current_view_ == target)
        current_view_ = view;
    LoadViewButtonBar(first_view_);
    RefreshViewButtons();
    return true;
}

bool ViewBar::DropOnView(const ViewDropSource& source, int view) {
    LibraryRecords& records = db_.Records();
    if (view < 0 || view >= LibraryViewCount || source.row < 0 || source.row >= records.Count())
        return false;
    // A track covers just its own row; an artist or album node extends last to the end of its
    // group.
    int first = source.row, last = source.row;
    QString item;
    switch (source.kind) {
    case ViewDropSource::Track:
        item = GetField(records.At(first), Field::TrackNo) + QLatin1String("  ")
               + GetField(records.At(first), Field::Track);
        break;
    case ViewDropSource::ArtistNode:
        last = RangeEnd(records, first, Field::ArtLi);
        item = GetField(records.At(first), Field::AlbumArtist);
        break;
    case ViewDropSource::AlbumNode:
        last = RangeEnd(records, first, Field::AlbLi);
        item = GetField(records.At(first), Field::Album);
        break;
    }
    // Within the range, records whose view mark is not "1" are passed over, so dropping a node
    // adds just its marked tracks. Setting a flag that is already '1' leaves it set.
    for (int row = first; row <= last; ++row)
        if (FieldView(records.At(row), Field::ViewMark) == QLatin1String("1"))
            db_.SetRecordField(row, WithFlag(GetField(records.At(row), Field::LibraryViews), view, QLatin1Char('1')),
                               Field::LibraryViews);
    db_.StatusView().ShowTempMessage(QLatin1Char('"') + item + QLatin1String("\" added to \"") +
                                         UnescapeAmpersands(db_.ViewNames().value(view)) +
                                         QLatin1String("\" View"),
                                     3, 0, MsgAlign::Centre, InfoMsg);
    return true;
}
