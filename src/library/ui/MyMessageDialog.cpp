/*
 * Asks one question in a fresh form and returns its result, unless the question's slot is switched
 * off. The form lives only for the call, and a standard exception from building or running it
 * becomes DialogNone.
 */
#include "library/ui/MyMessageDialog.h"

#include "library/ui/TMyMessageDlgForm.h"

#include <QLabel>
#include <QPushButton>
#include <exception>
#include <memory>

namespace {

// The order the buttons are added in; the first lands on the right.
constexpr DialogButton AddingOrder[] = {ButtonCancel,   ButtonOk,       ButtonNo,    ButtonYes,
                                        ButtonNoToAll,  ButtonYesToAll, ButtonAll,   ButtonAbort,
                                        ButtonRetry,    ButtonIgnore,   ButtonHelp};

// Centre shares the final return, so a value outside the enumeration is centred as well.
Qt::Alignment HorizontalAlignment(MsgAlign align) {
    switch (align) {
    case MsgAlign::Left:
        return Qt::AlignLeft;
    case MsgAlign::Right:
        return Qt::AlignRight;
    case MsgAlign::Centre:
        break;
    }
    return Qt::AlignHCenter;
}

} // namespace

int MyMessageDialog::ShowMessageDialog(const QString& text, MsgAlign align, int type, DialogButtons buttons,
                                       int slot, bool offer_check_box) {
    if (!users_.Shows(slot))
        return DialogOk;
    try {
        auto form = std::make_unique<TMyMessageDlgForm>(main_window_.data());
        // All three places start hidden, before the buttons asked for are added.
        for (QPushButton* button : {form->Btn1, form->Btn2, form->Btn3})
            button->hide();
        form->DontShowPnl->setVisible(offer_check_box);
        // The table sets the order, not the caller: a set of Yes, No and Cancel adds Cancel, then
        // No, then Yes.
        for (DialogButton button : AddingOrder)
            if (buttons & button)
                form->AddDialogButton(button);
        form->setWindowTitle(TMyMessageDlgForm::DialogTitle(type));
        form->DlgMsg->setAlignment(HorizontalAlignment(align) | Qt::AlignVCenter);
        // The program's messages break lines with a lone carriage return.
        QString shown = text;
        // Pairs go first; otherwise "a\r\nb" would end up with two line breaks.
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
        form->DlgMsg->setText(shown);
        const int result = form->exec();
        // Depends on the tick alone, not on which button closed the window.
        if (offer_check_box && form->DontShowAnswer())
            users_.SwitchOff(slot);
        return result;
    } catch (const std::exception&) {
        return DialogNone;
    }
}
