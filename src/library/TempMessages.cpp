/*
 * Runs the one temporary message: Show fits, displays and logs it, Tick counts it down, and Clear
 * ends it by calling Show with an empty text. The two counters are shared by all three, their
 * difference being the time shown so far.
 */
#include "library/TempMessages.h"

#include "library/EventLog.h"

#include <algorithm>

Rgb InfoMsg = DefaultInfoMsg;
Rgb ActionMsg = DefaultActionMsg;
Rgb ErrorMsg = DefaultErrorMsg;

int FitTempMsgFont(int tag, int step, int line_count, int label_height,
                   const std::function<void(int index)>& set_font,
                   const std::function<int()>& line_height) {
    for (;;) {
        const int index = tag + step;
        // The font must be set before line_height is called, since that measures the current font.
        // If sizes 8 and 7 give lines of 22 and 19 pixels, two lines in a 40 pixel label end at 7
        // (44, then 38).
        set_font(index);
        if (qint64(line_height()) * line_count < label_height)
            return index;
        --step;
        if (tag + step < TempMsgMinFontIndex)
            return index;
    }
}

int TempMsgTagForHeight(int height, int current_tag) {
    if (height < 39)
        return 6;
    if (height <= 43)
        return 7;
    if (height <= 54)
        return 8;
    if (height <= 99)
        return 9;
    return current_tag;
}

void TempMessages::Show(const QString& text, int seconds, int step, MsgAlign align, Rgb colour) {
    if (text.isEmpty()) {
        if (view_)
            view_->HideMessage();
        TempMsgCountdown = 0;
        TempMsgDuration = 0;
        text_.clear();
        return;
    }
    if (view_) {
        // Lines are separated by a carriage return, so "a\rb" counts as two.
        const int lines = 1 + int(text.count(QLatin1Char('\r')));
        TempMessageView* view = view_;
        FitTempMsgFont(
            view->Tag(), step, lines, view->LabelHeight(),
            [view](int index) { view->SetFontIndex(index); }, [view] { return view->LineHeight(); });
        view->ShowMessage(text, colour, align);
    }
    text_ = text;
    TempMsgCountdown = seconds;
    TempMsgDuration = seconds;
    WriteEventLog(text, true);
    if (view_)
        view_->RepaintNow();
}

void TempMessages::Clear() {
    const int elapsed = TempMsgDuration - TempMsgCountdown;
    if (elapsed > 2 || TempMsgCountdown == 0) {
        Show(QString(), 0, 0, MsgAlign::Centre, InfoMsg);
        return;
    }
    // A 10 second message cleared after one tick gets max(2 - 1, 1) = 1 more second.
    TempMsgCountdown = std::max(2 - elapsed, 1);
    TempMsgDuration = TempMsgCountdown;
}

void TempMessages::Tick() {
    if (TempMsgCountdown <= 0)
        return;
    --TempMsgCountdown;
    // The countdown of 0 makes Clear hide the message at once, however short it was.
    if (TempMsgCountdown == 0)
        Clear();
}

TempMessages& TheTempMessages() {
    static TempMessages messages;
    return messages;
}

void ShowTempMessage(const QString& text, int seconds, int step, MsgAlign align, Rgb colour) {
    TheTempMessages().Show(text, seconds, step, align, colour);
}

void ClearTempMessage() { TheTempMessages().Clear(); }

void TempMessageTick() { TheTempMessages().Tick(); }
