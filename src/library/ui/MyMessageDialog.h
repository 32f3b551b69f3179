#pragma once
// The program's MessageDialog: each question in a new TMyMessageDlgForm, modal,
// with the slots of DialogUsers deciding whether it shows at all.
// User-interface thread only.
#include "library/DialogUsers.h"
#include "library/MessageDialog.h"

#include <QPointer>
#include <QWidget>

class MyMessageDialog : public MessageDialog {
public:
    // users and main_window (may be null) must outlive this object.
    explicit MyMessageDialog(DialogUsers& users, QWidget* main_window = nullptr)
        : users_(users), main_window_(main_window) {}

    // A slot switched off returns DialogOk without showing. Otherwise the window
    // shows the buttons of the set in the order Cancel, OK, No, Yes, No to all,
    // Yes to all, All, Abort, Retry, Ignore, Help, each taking the next free
    // place from the right (a fourth is dropped); a tick in the check box at
    // closing switches the slot off. DialogNone when the window cannot be made
    // or fails while it shows.
    int ShowMessageDialog(const QString& text, MsgAlign align, int type, DialogButtons buttons,
                          int slot, bool offer_check_box) override;

private:
    DialogUsers& users_;
    QPointer<QWidget> main_window_;
};
