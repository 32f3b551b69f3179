#pragma once
// A MessageDialog for tests and tools: records every call and answers from a
// script, in order; without a script entry it answers the default result.
#include "library/MessageDialog.h"

#include <QList>
#include <QString>

class ScriptedMessageDialog : public MessageDialog {
public:
    struct Call {
        QString text;
        MsgAlign align;
        int type;
        DialogButtons buttons;
        int slot;
        bool offer_check_box;
    };

    explicit ScriptedMessageDialog(int default_result = DialogOk) : default_result_(default_result) {}

    // The answers of the next calls, in order.
    void Script(std::initializer_list<int> results) { script_.append(QList<int>(results)); }
    const QList<Call>& Calls() const { return calls_; }

    int ShowMessageDialog(const QString& text, MsgAlign align, int type, DialogButtons buttons,
                          int slot, bool offer_check_box) override {
        calls_.append(Call{text, align, type, buttons, slot, offer_check_box});
        return script_.isEmpty() ? default_result_ : script_.takeFirst();
    }

private:
    int default_result_;
    QList<int> script_;
    QList<Call> calls_;
};
