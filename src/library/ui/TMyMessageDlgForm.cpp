/*
 * Asks one modal question and hands back the answer. The caller sets the text of DlgMsg and adds
 * the buttons first, because showing the window is what measures them: showEvent calls FormShow,
 * which sizes the label, the button row and the check row, then the window around them. A button
 * carries its result as a property, and a click passes that result to done. Closing by the title
 * bar also ends in done, which records the check box before QDialog finishes the dialog.
 */
#include "library/ui/TMyMessageDlgForm.h"

#include "library/ui/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int Border = 8;
constexpr int ClientWidth = 273;
constexpr int MessageHeight = 57;
constexpr int ButtonRowHeight = 25;
constexpr int DontShowRowHeight = 26;
constexpr int ButtonWidth = 76;
constexpr int ButtonGap = 5;
// Room beyond a word's measured advance, so rounding in the label's layout never wraps it.
constexpr int WordSlack = 2;

// What a button does, by kind; Help has no result and closes nothing.
constexpr int NoResult = -1;
constexpr char ResultProperty[] = "dialogResult";

struct ButtonKind {
    const char* caption;
    QStyle::StandardPixmap picture;
    int result;
};

// The two to-all kinds share the plain Yes and No entries, so their results cannot be told apart
// afterwards. Help leaves the switch and takes the entry after it.
ButtonKind KindOf(DialogButton button) {
    switch (button) {
    case ButtonYes:
    case ButtonYesToAll:
        return {"&Yes", QStyle::SP_DialogYesButton, DialogYes};
    case ButtonNo:
    case ButtonNoToAll:
        return {"&No", QStyle::SP_DialogNoButton, DialogNo};
    case ButtonOk:
        return {"OK", QStyle::SP_DialogOkButton, DialogOk};
    case ButtonCancel:
        return {"Cancel", QStyle::SP_DialogCancelButton, DialogCancel};
    case ButtonAbort:
        return {"&Abort", QStyle::SP_DialogAbortButton, DialogAbort};
    case ButtonRetry:
        return {"&Retry", QStyle::SP_DialogRetryButton, DialogRetry};
    case ButtonIgnore:
        return {"&Ignore", QStyle::SP_DialogIgnoreButton, DialogIgnore};
    case ButtonAll:
        return {"&All", QStyle::SP_DialogYesToAllButton, DialogAll};
    case ButtonHelp:
        break;
    }
    return {"&Help", QStyle::SP_DialogHelpButton, NoResult};
}

// A button that was given no kind lacks the property, and an empty QVariant converts to 0, not to
// NoResult. VisibleButtonOfResult therefore tests isHidden before it trusts this number.
int ResultOf(const QPushButton* button) { return button->property(ResultProperty).toInt(); }

} // namespace

TMyMessageDlgForm::TMyMessageDlgForm(QWidget* main_window)
    : QDialog(main_window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      main_window_(main_window) {
    setObjectName("MyMessageDlgForm");
    setModal(true);
    QFont form_font("Arial");
    form_font.setPixelSize(11);
    setFont(form_font);

    DlgMsg = new QLabel(this);
    DlgMsg->setObjectName("DlgMsg");
    DlgMsg->setTextFormat(Qt::PlainText);
    DlgMsg->setWordWrap(true);
    DlgMsg->setGeometry(Border, Border, ClientWidth, MessageHeight);

    BtnPnl = new QWidget(this);
    BtnPnl->setObjectName("BtnPnl");
    Btn1 = new QPushButton(BtnPnl);
    Btn2 = new QPushButton(BtnPnl);
    Btn3 = new QPushButton(BtnPnl);
    int n = 1;
    for (QPushButton* button : {Btn1, Btn2, Btn3}) {
        button->setObjectName(QStringLiteral("Btn%1").arg(n++));
        button->setFixedSize(ButtonWidth, ButtonRowHeight);
        // With auto-default on, a focused button would take over as the default, and the button
        // chosen in AddDialogButton would lose Enter.
        button->setAutoDefault(false);
        // Hidden marks a slot as free. isHidden reports this flag even before the window is on
        // screen, when isVisible is still false for every button.
        button->hide();
        connect(button, &QPushButton::clicked, this, [this, button] {
            if (ResultOf(button) != NoResult)
                done(ResultOf(button));
        });
    }

    // This row counts as shown unless DontShowPnl is hidden before the dialog opens.
    DontShowPnl = new QWidget(this);
    DontShowPnl->setObjectName("DontShowPnl");
    DontShowPnl->setGeometry(Border, Border + MessageHeight + ButtonRowHeight, ClientWidth, DontShowRowHeight);
    DontShowCB = new QCheckBox(QStringLiteral("Don't show this message again"), DontShowPnl);
    DontShowCB->setObjectName("DontShowCB");
    DontShowCB->setGeometry(0, 0, ClientWidth, DontShowRowHeight);
}

QString TMyMessageDlgForm::DialogTitle(int type) {
    switch (type) {
    case DialogWarning:
        return QStringLiteral("Warning");
    case DialogError:
        return QStringLiteral("Error");
    case DialogInformation:
        return QStringLiteral("Information");
    case DialogConfirm:
        return QStringLiteral("Confirm");
    default:
        return {};
    }
}

void TMyMessageDlgForm::AddDialogButton(DialogButton button) {
    QPushButton* free_button = nullptr;
    // Slots fill from the right while FormShow lays them out from the left, so the last button
    // added stands leftmost: adding Cancel, No, Yes shows Yes, No, Cancel.
    for (QPushButton* candidate : {Btn3, Btn2, Btn1})
        if (candidate->isHidden()) {
            free_button = candidate;
            break;
        }
    if (!free_button)
        return;
    const ButtonKind kind = KindOf(button);
    free_button->setText(QString::fromLatin1(kind.caption));
    free_button->setIcon(style()->standardIcon(kind.picture, nullptr, free_button));
    free_button->setProperty(ResultProperty, kind.result);
    if (kind.result == DialogOk || kind.result == DialogYes)
        free_button->setDefault(true);
    free_button->show();
}

QPushButton* TMyMessageDlgForm::VisibleButtonOfResult(int result) const {
    for (QPushButton* button : {Btn1, Btn2, Btn3})
        if (!button->isHidden() && ResultOf(button) == result)
            return button;
    return nullptr;
}

int TMyMessageDlgForm::MessageWidth(const QRect& area) const {
    // Word wrap breaks only between words: a longer word (a path) widens the window.
    int width = ClientWidth;
    const QFontMetrics metrics = DlgMsg->fontMetrics();
    for (const QString& word : DlgMsg->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        width = std::max(width, metrics.horizontalAdvance(word) + WordSlack);
    // The screen caps the width but cannot push it below ClientWidth: on a screen 300 wide a long
    // path gets 284, on one 280 wide it still gets 273. An unknown screen sets no cap.
    if (area.isValid())
        width = std::min(width, std::max(ClientWidth, area.width() - 2 * Border));
    return width;
}

void TMyMessageDlgForm::FormShow() {
    QRect screen_area;
    if (const QScreen* screen = main_window_ ? main_window_->screen() : QApplication::primaryScreen())
        screen_area = screen->availableGeometry();
    // Two rectangles serve two purposes: the window is centred on area, but the text may grow as
    // wide as the whole screen allows.
    const QRect area = main_window_ ? main_window_->frameGeometry() : screen_area;

    // The message shows whole: the label grows to the lines of its text.
    // The buttons are one size, large enough for the widest caption in this font.
    QSize button_size(ButtonWidth, ButtonRowHeight);
    int shown_buttons = 0;
    for (QPushButton* button : {Btn1, Btn2, Btn3})
        if (!button->isHidden()) {
            button_size = button_size.expandedTo(button->minimumSizeHint());
            ++shown_buttons;
        }
    // Three buttons of 76 need 3 * 81 - 5 = 238 and fit the 273 of the label; three of 100 need
    // 310 and widen the window.
    const int buttons_width = shown_buttons > 0 ? shown_buttons * (button_size.width() + ButtonGap) - ButtonGap : 0;
    const int check_width = DontShowPnl->isHidden() ? 0 : DontShowCB->minimumSizeHint().width();
    const int client_width = std::max({MessageWidth(screen_area), buttons_width, check_width});
    // The width must be settled first, since the number of wrapped lines depends on it.
    const int message_height = std::max(MessageHeight, DlgMsg->heightForWidth(client_width));
    DlgMsg->setGeometry(Border, Border, client_width, message_height);

    const int button_row_height = button_size.height();
    const int check_row_height = std::max(DontShowRowHeight, DontShowCB->minimumSizeHint().height());
    int x = 0;
    for (QPushButton* button : {Btn1, Btn2, Btn3})
        if (!button->isHidden()) {
            button->setFixedSize(button_size);
            button->move(x, 0);
            x += button_size.width() + ButtonGap;
        }
    // The loop leaves one gap too many after the last button. For three of 76, x ends at 243, the
    // panel is 238 wide and starts at 8 + 35 / 2 = 25.
    const int panel_width = x > 0 ? x - ButtonGap : 0;
    BtnPnl->setGeometry(Border + (client_width - panel_width) / 2, Border + message_height, panel_width,
                        button_row_height);
    DontShowPnl->setGeometry(Border, Border + message_height + button_row_height, client_width, check_row_height);
    DontShowCB->setGeometry(0, 0, client_width, check_row_height);

    const int rows = message_height + button_row_height + (DontShowPnl->isHidden() ? 0 : check_row_height);
    // Must come before the placing below, which reads width() and height(). With the smallest rows
    // the window is 289 by 124, or 289 by 98 without the check row.
    setFixedSize(client_width + 2 * Border, rows + 2 * Border);

    if (area.isValid())
        PlaceOnScreen(*this, area.center() - QPoint(width() / 2, height() / 2), main_window_);
}

// A hidden row answers false even if its box is ticked.
void TMyMessageDlgForm::FormClose() { dont_show_ = !DontShowPnl->isHidden() && DontShowCB->isChecked(); }

void TMyMessageDlgForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Escape stops here even when no Cancel or No button is shown, so a dialog with just OK stays
// open; QDialog would have rejected it. Going through click keeps the answer on the same path as
// the mouse.
void TMyMessageDlgForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        QPushButton* button = VisibleButtonOfResult(DialogCancel);
        if (!button)
            button = VisibleButtonOfResult(DialogNo);
        if (button)
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMyMessageDlgForm::reject() { done(DialogCancel); }

// The answer is recorded first, so that it is ready when QDialog::done ends exec and signals the
// finish.
void TMyMessageDlgForm::done(int result) {
    FormClose();
    QDialog::done(result);
}
