#pragma once
// The temporary message of the main window: a short coloured text shown for
// some seconds over the player display, shrunk until it fits, and written to
// the event log. The model counts and logs; a TempMessageView shows it.
// User-interface thread only.
#include "library/Rgb.h"
#include <QString>
#include <functional>

enum class MsgAlign { Left, Right, Centre };

// Colours of the three kinds of message, as the colour scheme sets them;
// callers pass one of InfoMsg, ActionMsg or ErrorMsg.
inline constexpr Rgb DefaultInfoMsg = MakeRgb(0, 255, 255);
inline constexpr Rgb DefaultActionMsg = MakeRgb(0, 255, 0);
inline constexpr Rgb DefaultErrorMsg = MakeRgb(255, 0, 0);
extern Rgb InfoMsg;
extern Rgb ActionMsg;
extern Rgb ErrorMsg;

// A duration that keeps the message until it is replaced or cleared.
inline constexpr int TempMsgForever = 2147483647;
// The smallest size index the fitting tries.
inline constexpr int TempMsgMinFontIndex = 5;

// The panel and its label, as the model drives them.
class TempMessageView {
public:
    virtual ~TempMessageView() = default;
    // Base size index of the message text (the panel's Tag).
    virtual int Tag() const = 0;
    // Sets the label's font by the size index (the font table of SetTextSize).
    virtual void SetFontIndex(int index) = 0;
    // Height in pixels of one line of text in the label's current font.
    virtual int LineHeight() const = 0;
    // Height in pixels the label has for its text.
    virtual int LabelHeight() const = 0;
    // Brings the panel to the front and shows it with this text.
    virtual void ShowMessage(const QString& text, Rgb colour, MsgAlign align) = 0;
    virtual void HideMessage() = 0;
    // Paints the panel now, so the text shows while the caller keeps the thread busy.
    virtual void RepaintNow() = 0;
};

// The size index a message of line_count lines gets: tag + step, lowered by 1
// while line_count line heights do not fit below label_height, down to
// TempMsgMinFontIndex. set_font sets the font of an index; line_height then
// measures one line in it. The index returned is the last one set.
int FitTempMsgFont(int tag, int step, int line_count, int label_height,
                   const std::function<void(int index)>& set_font,
                   const std::function<int()>& line_height);

// The panel's Tag for a new panel height (below 39: 6, 39-43: 7, 44-54: 8,
// 55-99: 9); at 100 pixels or more the Tag keeps current_tag.
int TempMsgTagForHeight(int height, int current_tag);

// State of the one temporary message. Both counters are 0 while none shows.
class TempMessages {
public:
    // Seconds left before the message is cleared.
    int TempMsgCountdown = 0;
    // Seconds the message was last set for.
    int TempMsgDuration = 0;

    const QString& Text() const { return text_; }

    // The view may be null (no window): the messages are then only counted and logged.
    void SetView(TempMessageView* view) { view_ = view; }
    TempMessageView* View() const { return view_; }

    // Shows text for seconds (TempMsgForever: until replaced), at the panel's
    // size index plus step (0 or 1), and logs it as a header line. An empty
    // text hides the panel, sets both counters to 0 and logs nothing.
    void Show(const QString& text, int seconds, int step, MsgAlign align, Rgb colour);
    // Ends the message, but not before about 2 seconds after it appeared: a
    // younger message gets max(2 - seconds shown, 1) more ticks.
    void Clear();
    // One second of the housekeeping timer: lowers the countdown while above
    // 0 and clears the message on the tick that takes it from 1 to 0.
    void Tick();

private:
    QString text_;
    TempMessageView* view_ = nullptr;
};

// The process-wide message state that the free functions below act on.
TempMessages& TheTempMessages();

void ShowTempMessage(const QString& text, int seconds, int step, MsgAlign align, Rgb colour);
void ClearTempMessage();
void TempMessageTick();
