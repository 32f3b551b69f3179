#pragma once
// The track-ends editor: the loaded track's start mark, fade-in, end mark and fade-out,
// set on four editors of LED digits (a click rolls one digit with carry), recorded from
// the play position with "Rec", reset from the record with "Rst", cleared, tested and
// saved into the record; opening it lets the whole file play. The working values are the
// player's (PlayerState); the digits shown live here. User-interface thread only.
#include "library/Rgb.h"
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

class DeckOutput;
class Decks;
class LibraryDatabase;
class MainSettings;
class PlayerDisplay;
class TrackLoader;
class Transport;
struct PlayerState;

enum class EndsEditor { Start = 0, FadeIn = 1, End = 2, FadeOut = 3 };

// The editor's panel as the model drives it, and the cross-fade switch it borrows.
class TrackEndsView {
public:
    virtual ~TrackEndsView() = default;
    // The four editors show the model's digits again.
    virtual void ShowTrackEndsDigits() = 0;
    virtual void SetTrackEndsButtonColours(Rgb save, Rgb close) = 0;
    virtual void ShowTrackEndsPanel(bool shown) = 0;
    virtual void SetXFadeButtonEnabled(bool enabled) = 0;
    // The cross-fade switch pressed (through its button, so it shows and is stored).
    virtual void XFadeBtnClick() = 0;
    // After a save that changed a mark: the tree, the track list, the play-list lines and
    // the statistics show the new played lengths.
    virtual void TrackEndsSaved() = 0;
};

// Colours of the editor's "Save" and "Close" captions.
inline constexpr Rgb TrackEndsBright = 0xFF00CCCC;
inline constexpr Rgb TrackEndsTeal = 0xFF008080;

class TrackEndsEditor {
public:
    // Digit tags of an editor: minutes tens and units, colon, seconds tens and units,
    // point, tenths, hundredths. The fade editors have tags 3 to 7.
    static constexpr int kDigitTags = 8;
    static constexpr int kColonTag = 2;
    static constexpr int kPointTag = 5;
    static constexpr int kMarkMaximum = 5999990;  // 99:59.99
    static constexpr int kFadeMaximum = 59990;    // 59.99 s

    TrackEndsEditor(LibraryDatabase& db, PlayerState& state, TrackLoader& loader, Transport& transport,
                    Decks& decks, DeckOutput& output, PlayerDisplay& display, const MainSettings& settings);
    void SetView(TrackEndsView* view) { view_ = view; }

    // The digit of tag shown on an editor (0 for the colon, the point and the fade
    // editors' minutes).
    int Digit(EndsEditor editor, int tag) const { return digits_[size_t(editor)][size_t(tag)]; }
    static bool IsFadeEditor(EndsEditor editor) { return editor == EndsEditor::FadeIn || editor == EndsEditor::FadeOut; }

    void MSecsToDigits(EndsEditor editor, qint64 ms);
    qint64 DigitsToMSecs(EndsEditor editor) const;
    // Shows the four working values.
    void TSShowAll();

    // A click on a digit: up rolls it forward (the left button), else back.
    void TSL8MouseUp(EndsEditor editor, int tag, bool up);
    void TSRecMouseDown(EndsEditor editor);
    void TSRecMouseUp(EndsEditor editor);
    // The player timer's tick while a track plays: the held "Rec" buttons record again.
    void RecordTrackEnds();
    void TSRecordTS();
    void TSRecordFI();
    void TSRecordTE();
    void TSRecordFO();
    void TSRstClick(EndsEditor editor);
    void TSClearAllClick();
    void TSTestClick();
    void TSSaveClick();

    // The working values differ from the record's.
    bool TrackEndsChanged() const;
    void CheckTrackEndPresets();

    // Opens the editor; closes it when it is open and nothing is unsaved.
    void SetTrackEndsBtnClick();
    bool Open() const;

    // The timer's answer to the end-of-track question resets both captions.
    void ResetButtons();

private:
    int LoadedRecord() const;
    qint64 Field(int n) const;
    qint64 PlayPosition() const;
    void Record(EndsEditor editor);
    void Redraw();

    LibraryDatabase& db_;
    PlayerState& state_;
    TrackLoader& loader_;
    Transport& transport_;
    Decks& decks_;
    DeckOutput& output_;
    PlayerDisplay& display_;
    const MainSettings& settings_;
    TrackEndsView* view_ = nullptr;
    std::array<std::array<int, kDigitTags>, 4> digits_{};
    std::array<bool, 4> recording_{};
    bool cross_fade_was_on_ = false;
};
