#pragma once
// The program's message dialog as the model asks it: up to three buttons,
// optionally a "Don't show this message again" check box tied to a slot of
// DialogUsers. The window layer implements it; tests script the answers
// (ScriptedMessageDialog). User-interface thread only.
#include "library/TempMessages.h"

#include <QString>

// Dialog types; the title is "Warning", "Error", "Information" or "Confirm".
enum DialogType : int { DialogWarning = 0, DialogError = 1, DialogInformation = 2, DialogConfirm = 3 };

// Button set: one bit per standard button.
enum DialogButton : unsigned {
    ButtonYes = 1u << 0,
    ButtonNo = 1u << 1,
    ButtonOk = 1u << 2,
    ButtonCancel = 1u << 3,
    ButtonAbort = 1u << 4,
    ButtonRetry = 1u << 5,
    ButtonIgnore = 1u << 6,
    ButtonAll = 1u << 7,
    ButtonNoToAll = 1u << 8,
    ButtonYesToAll = 1u << 9,
    ButtonHelp = 1u << 10,
};
using DialogButtons = unsigned;

// Dialog results; DialogCancel also when the window is closed by its title
// bar, DialogNone when the window cannot be made.
enum DialogResult : int {
    DialogNone = 0,
    DialogOk = 1,
    DialogCancel = 2,
    DialogAbort = 3,
    DialogRetry = 4,
    DialogIgnore = 5,
    DialogYes = 6,
    DialogNo = 7,
    DialogAll = 8,
};

// No DialogUsers slot.
inline constexpr int NoDialogSlot = -1;

class MessageDialog {
public:
    virtual ~MessageDialog() = default;
    // Shows text (lines separated by a carriage return) aligned as given,
    // with the title of type and the buttons of the set, and returns the
    // result. A slot (1..10) whose DialogUsers character is not "1" returns
    // DialogOk at once without showing anything; offer_check_box only with a slot.
    virtual int ShowMessageDialog(const QString& text, MsgAlign align, int type,
                                  DialogButtons buttons, int slot, bool offer_check_box) = 0;
};
