#pragma once
// The setting [MainForm] DialogUsers: one character per slot of the message
// dialog, slot N at position N. "1" shows that slot's message; "0" means the user
// ticked "Don't show this message again" on it. User-interface thread only.
#include <QString>

inline constexpr int DialogUserSlotCount = 10;

class DialogUsers {
public:
    static QString DefaultText() { return QStringLiteral("1111111111"); }

    explicit DialogUsers(const QString& text = DefaultText()) : text_(text) {}

    // The text as stored in the main ini.
    const QString& Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }

    // Whether a message of this slot is to be shown: slot -1 (none) always is;
    // a slot 1..10 when its character is "1". A character the stored text lacks
    // (a shorter setting) counts as "1"; a slot outside 1..10 as switched off.
    bool Shows(int slot) const;

    // Sets the slot's character to "0", filling a shorter text up to it with "1".
    // Nothing for slot -1 or a slot outside 1..10.
    void SwitchOff(int slot);

private:
    QString text_;
};
