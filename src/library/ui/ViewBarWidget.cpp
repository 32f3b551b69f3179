/*
 * Shows a ViewBar model as a row of buttons between two scroll buttons and passes the user's
 * actions back to it. The position of a button in buttons_ is the index that the model, the
 * captions and the mouse handlers share. Mouse and drag events of the view buttons arrive through
 * eventFilter, change the model, and Recaption then copies the model's state to the buttons.
 * Layout goes the other way: SetupViewBtnPnl tells the model the free width first and then asks it
 * how many buttons to show.
 */
#include "library/ui/ViewBarWidget.h"

#include "library/BusySlot.h"
#include "library/ui/WidgetHelpers.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Width of a view button as the form lays it out.
constexpr int ViewButtonWidth = 64;
constexpr int ScrollButtonWidth = 16;

// Both directions of the drag format take their words from here, so encoding and decoding stay in
// step.
const char* KindWord(ViewDropSource::Kind kind) {
    switch (kind) {
    case ViewDropSource::ArtistNode:
        return "artist";
    case ViewDropSource::AlbumNode:
        return "album";
    default:
        return "track";
    }
}

std::optional<ViewDropSource> DecodeMime(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(QLatin1String(LibraryItemMimeType)))
        return std::nullopt;
    return DecodeLibraryItem(mime->data(QLatin1String(LibraryItemMimeType)));
}

void SetTextColour(QPushButton* button, const QColor& colour) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
}

}  // namespace

// Artist row 12 becomes "artist 12", the form DecodeLibraryItem reads back.
QByteArray EncodeLibraryItem(const ViewDropSource& source) {
    return QByteArray(KindWord(source.kind)) + ' ' + QByteArray::number(source.row);
}

// Strict on purpose of the format: "track 5" is accepted, while "track", "track -1", "track x" and
// "track  5" with two spaces (three parts) give nothing.
std::optional<ViewDropSource> DecodeLibraryItem(const QByteArray& data) {
    const QList<QByteArray> parts = data.split(' ');
    if (parts.size() != 2)
        return std::nullopt;
    bool ok = false;
    const int row = parts[1].toInt(&ok);
    if (!ok || row < 0)
        return std::nullopt;
    for (ViewDropSource::Kind kind : {ViewDropSource::Track, ViewDropSource::ArtistNode, ViewDropSource::AlbumNode})
        if (parts[0] == KindWord(kind))
            return ViewDropSource{kind, row};
    return std::nullopt;
}

ViewBarWidget::ViewBarWidget(ViewBar& bar, QWidget* parent) : QWidget(parent), bar_(bar) {
    setObjectName(QStringLiteral("ViewBtnsPnl"));
    auto make_scroll = [this](int code, const QString& name, const QString& text) {
        auto* button = new HeldButton(code, name, text, this);
        button->setFixedWidth(ScrollButtonWidth);
        button->SetPaging(false);
        button->SetDragRepeat(QLatin1String(LibraryItemMimeType), DragScrollTicks, DragScrollTicks);
        return button;
    };
    // Name and caption run opposite ways: scroll_right_ stands at the left end with "<", and
    // scroll_left_ follows the last visible view button with ">".
    scroll_right_ = make_scroll(ScrollRightCode, QStringLiteral("ScrollViewsRightBtn"), QStringLiteral("<"));
    for (int i = 0; i < MaxViewButtons; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("ViewButton%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(ViewButtonWidth);
        button->setAcceptDrops(true);
        // The filter sees each event before the button does, which lets right clicks and drops
        // work on a plain QPushButton.
        button->installEventFilter(this);
        buttons_.append(button);
    }
    scroll_left_ = make_scroll(ScrollLeftCode, QStringLiteral("ScrollViewsLeftBtn"), QStringLiteral(">"));
    scroll_right_->SetStep([this](bool) { ScrollViewsRight(); });
    scroll_left_->SetStep([this](bool) { ScrollViewsLeft(); });
}

void ViewBarWidget::SetRepeatHooks(HeldButton::RepeatStart start, HeldButton::RepeatStop stop) {
    // Copied for the first button and moved only into the second; the reverse order would hand
    // over empty hooks.
    scroll_right_->SetRepeatHooks(start, stop);
    scroll_left_->SetRepeatHooks(std::move(start), std::move(stop));
}

void ViewBarWidget::SetColours(const QColor& active, const QColor& inactive) {
    active_ = active;
    inactive_ = inactive;
    Recaption();
}

void ViewBarWidget::SetupViewBtnPnl() {
    const int width = buttons_[0]->width();
    const int space = this->width() - 2 * ScrollButtonWidth;
    // Must come before ButtonCount, which is read for the new width. A bar 672 pixels wide offers
    // 640 to the view buttons.
    bar_.SetupViewBtnPnl(space, width);
    const int count = bar_.ButtonCount();
    const int height = this->height();
    scroll_right_->setGeometry(0, 0, ScrollButtonWidth, height);
    for (int i = 0; i < buttons_.size(); ++i) {
        QPushButton* button = buttons_[i];
        SetTextSize(button, ViewBar::ButtonFontIndex(width));
        button->setGeometry(ScrollButtonWidth + i * width, 0, width, height);
        button->setVisible(i < count);
    }
    // Placed right after the last visible button: with 9 buttons of 64 pixels it starts at 16 +
    // 576 = 592.
    scroll_left_->setGeometry(ScrollButtonWidth + count * width, 0, ScrollButtonWidth, height);
    Recaption();
}

void ViewBarWidget::Recaption() {
    const QList<ViewButtonFace> faces = bar_.Buttons();
    for (int i = 0; i < buttons_.size(); ++i) {
        QPushButton* button = buttons_[i];
        // The model may have fewer views than there are buttons; the rest get an empty caption and
        // the inactive colour.
        const bool shown = i < faces.size();
        button->setText(shown ? faces[i].caption : QString());
        button->setProperty("current", shown && faces[i].current);
        SetTextColour(button, shown && faces[i].current ? active_ : inactive_);
    }
}

void ViewBarWidget::ScrollViewsRight() {
    if (bar_.ScrollViewsRight())
        Recaption();
}

void ViewBarWidget::ScrollViewsLeft() {
    if (bar_.ScrollViewsLeft())
        Recaption();
}

void ViewBarWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetupViewBtnPnl();
}

void ViewBarWidget::EndScrolling() {
    scroll_right_->StopRepeat();
    scroll_left_->StopRepeat();
}

void ViewBarWidget::ViewButtonMouseDown(int i, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    // A QPushButton sinks only for the left button, so the right press is shown by hand and undone
    // in ViewButtonMouseUp.
    if (button == Qt::RightButton)
        buttons_[i]->setDown(true);
    if (modifiers & Qt::ShiftModifier) {
        if (button == Qt::LeftButton || button == Qt::RightButton) {
            BusySlot busy;
            // Shift with the left button moves the view by -1, with the right button by +1. The
            // return below keeps a Shift-click from also selecting or renaming.
            if (bar_.MoveView(i, button == Qt::LeftButton ? -1 : 1)) {
                Recaption();
                if (focus_tree_)
                    focus_tree_();
            }
        }
        return;
    }
    if (button == Qt::LeftButton) {
        // Lives until view_selected_ has returned, so the work of that hook is covered as well.
        BusySlot busy;
        if (bar_.SelectButton(i)) {
            Recaption();
            if (view_selected_)
                view_selected_();
        }
    } else if (button == Qt::RightButton) {
        EditViewName(i);
    }
}

void ViewBarWidget::ViewButtonMouseUp(int i, Qt::MouseButton button, Qt::KeyboardModifiers) {
    if (button == Qt::RightButton)
        buttons_[i]->setDown(false);
}

// Runs the caption editor over the button and waits for its answer. Without an editor installed a
// right click changes nothing.
void ViewBarWidget::EditViewName(int i) {
    if (!edit_caption_)
        return;
    QPushButton* button = buttons_[i];
    SetTextColour(button, Qt::black);
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    // The editor sits slightly inside the button: one 64 pixels wide at screen position 100, 200
    // gives left 102, width 58 and top 207.
    const QString caption =
        edit_caption_(corner.x() + 2, button->width() - 6, corner.y() + 7, button->font(), button->text());
    if (bar_.RenameView(i, caption) && focus_tree_)
        focus_tree_();
    // Needed after an unchanged name too, as it takes back the black text colour set above.
    Recaption();
}

bool ViewBarWidget::ViewButtonDragDrop(int i, const QMimeData* mime) {
    const std::optional<ViewDropSource> source = DecodeMime(mime);
    return source && bar_.DropOnView(*source, bar_.ButtonView(i));
}

bool ViewBarWidget::eventFilter(QObject* watched, QEvent* event) {
    // The cast pointer serves only for the lookup; an object that is no view button gives -1 and
    // goes to the base class.
    const int i = int(buttons_.indexOf(static_cast<QPushButton*>(watched)));
    if (i < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a double click counts as a press of its own, so quick Shift-clicks move
    // a view once for each press.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        ViewButtonMouseDown(i, mouse->button(), mouse->modifiers());
        // Left presses go on to the button, which draws itself pressed; the others end here.
        return mouse->button() != Qt::LeftButton;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        ViewButtonMouseUp(i, mouse->button(), mouse->modifiers());
        return mouse->button() != Qt::LeftButton;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!DecodeMime(drag->mimeData()))
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The drop is used up either way, but accepted only when the model took the item.
        if (ViewButtonDragDrop(i, drop->mimeData()))
            drop->acceptProposedAction();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
