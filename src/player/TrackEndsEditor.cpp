/*
 * Turns clicks on the panel into the four working marks in PlayerState, and moves those marks to
 * and from the loaded track's record. A digit click changes the digits, converts them to
 * milliseconds, limits the result against the other marks and then redraws the digits from the
 * limited value; recording takes the mark from the play position instead. CheckTrackEndPresets
 * compares marks and record and sets TrackEndsUnsaved, and while that flag is set the editor does
 * not close. Opening lets the whole file play, and closing puts the end mark and fade-out back on
 * the deck.
 */
#include "player/TrackEndsEditor.h"

#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/TextHelpers.h"
#include "player/DeckOutput.h"
#include "player/Decks.h"
#include "player/MainSettings.h"
#include "player/PlayerDisplay.h"
#include "player/PlayerState.h"
#include "player/TrackLoader.h"
#include "player/Transport.h"

#include <algorithm>

namespace {

// An end mark stored so counts as the end of the file.
constexpr qint64 kOldEndOfFile = 5000000;

// The digits from lowest to highest, and the count a fade editor has.
constexpr int kChain[] = {7, 6, 4, 3, 1, 0};
// Counts entries from the front of kChain, so a fade editor carries through tags 7, 6, 4 and 3 and
// stops before the minutes.
constexpr int kFadeChainLength = 4;

int Radix(int tag) { return tag == 3 ? 6 : 10; }

// Keeps negative values, since a recording can leave a fade below 0 until TSSaveClick raises it.
qint32 Clamp32(qint64 v) { return qint32(std::clamp<qint64>(v, -0x7fffffff, 0x7fffffff)); }

}  // namespace

TrackEndsEditor::TrackEndsEditor(LibraryDatabase& db, PlayerState& state, TrackLoader& loader, Transport& transport,
                                 Decks& decks, DeckOutput& output, PlayerDisplay& display,
                                 const MainSettings& settings)
    : db_(db), state_(state), loader_(loader), transport_(transport), decks_(decks), output_(output),
      display_(display), settings_(settings) {}

int TrackEndsEditor::LoadedRecord() const { return loader_.LoadedTrackRecord(); }

qint64 TrackEndsEditor::Field(int n) const {
    const int r = LoadedRecord();
    return r < 0 ? 0 : ParseIntField(FieldView(db_.Records().At(r), n)).value_or(0);
}

bool TrackEndsEditor::Open() const { return state_.TrackEndsEditing; }

void TrackEndsEditor::MSecsToDigits(EndsEditor editor, qint64 ms) {
    // The digits show no sign: a negative recording shows as 0 until a click limits it.
    ms = std::max<qint64>(ms, 0);
    auto& d = digits_[size_t(editor)];
    d.fill(0);
    // Hundredths are the finest digit, so the last millisecond place is dropped: 83456 becomes
    // 01:23.45 and reads back as 83450.
    d[7] = int(ms / 10 % 10);
    d[6] = int(ms / 100 % 10);
    d[4] = int(ms / 1000 % 10);
    d[3] = int(ms / 10000 % 6);
    if (!IsFadeEditor(editor)) {
        d[1] = int(ms / 60000 % 10);
        d[0] = int(ms / 600000 % 10);
    }
}

qint64 TrackEndsEditor::DigitsToMSecs(EndsEditor editor) const {
    const auto& d = digits_[size_t(editor)];
    qint64 ms = d[7] * 10 + d[6] * 100 + d[4] * 1000 + d[3] * 10000;
    if (!IsFadeEditor(editor))
        ms += d[1] * 60000 + d[0] * 600000;
    return ms;
}

void TrackEndsEditor::TSShowAll() {
    MSecsToDigits(EndsEditor::Start, state_.TrackStart);
    MSecsToDigits(EndsEditor::FadeIn, state_.FadeInLength);
    MSecsToDigits(EndsEditor::End, state_.TrackEnd);
    MSecsToDigits(EndsEditor::FadeOut, state_.FadeOutLength);
    if (view_)
        view_->ShowTrackEndsDigits();
}

void TrackEndsEditor::Redraw() {
    TSShowAll();
    loader_.DrawTrackBar();
}

// Rolls one digit, carries into the higher ones, then sets the mark from all the digits. Forward
// on the hundredths of 00:59.99 wraps tags 7, 6, 4 and 3 to 0 and raises tag 1, giving 01:00.00. A
// mark that breaks a limit is cut back, and Redraw shows the value in force.
void TrackEndsEditor::TSL8MouseUp(EndsEditor editor, int tag, bool up) {
    state_.TestPlayJumpPending = false;
    const int length = IsFadeEditor(editor) ? kFadeChainLength : int(std::size(kChain));
    const int* first = std::begin(kChain);
    const int* found = std::find(first, first + length, tag);
    if (found == first + length)
        return;  // the colon and the point do not roll
    auto& d = digits_[size_t(editor)];
    for (const int* p = found;; ++p) {
        if (p == first + length) {
            // The top digit wrapped: the editor's maximum forward, 0 backward.
            MSecsToDigits(editor, up ? (IsFadeEditor(editor) ? kFadeMaximum : kMarkMaximum) : 0);
            break;
        }
        const int next = d[size_t(*p)] + (up ? 1 : -1);
        const int radix = Radix(*p);
        if (next >= 0 && next < radix) {
            d[size_t(*p)] = next;
            break;
        }
        d[size_t(*p)] = up ? 0 : radix - 1;
    }
    const qint64 v = DigitsToMSecs(editor);
    PlayerState& s = state_;
    switch (editor) {
    case EndsEditor::Start:
        s.TrackStart = Clamp32(std::min<qint64>(v, qint64(s.TrackEnd) - s.FadeInLength));
        break;
    case EndsEditor::FadeIn:
        s.FadeInLength = Clamp32(std::min({v, qint64(s.TrackEnd) - s.TrackStart, qint64(kFadeMaximum)}));
        break;
    case EndsEditor::End:
        // The upper limit is applied last and so wins: the end mark has to leave room for the
        // fade-out before the end of the file.
        s.TrackEnd = Clamp32(std::min(std::max(v, qint64(s.TrackStart) + s.FadeInLength),
                                      qint64(s.LoadedLength) - s.FadeOutLength));
        break;
    case EndsEditor::FadeOut: {
        qint64 fade = v;
        // A fade-out too long for the audio after the end mark moves the mark earlier. In a file
        // of 200000 with the end at 198000, a fade of 5000 puts the end at 195000. If that would
        // cut into the start and fade-in, the mark stays and the fade shrinks to the 2000 left.
        if (fade > qint64(s.LoadedLength) - s.TrackEnd) {
            if (qint64(s.LoadedLength) - fade < qint64(s.TrackStart) + s.FadeInLength)
                fade = qint64(s.LoadedLength) - s.TrackEnd;
            else
                s.TrackEnd = Clamp32(s.LoadedLength - fade);
        }
        s.FadeOutLength = Clamp32(std::min<qint64>(fade, kFadeMaximum));
        break;
    }
    }
    Redraw();
    CheckTrackEndPresets();
}

// SeekOffset turns the output's running count into a position in the file, and OutputLatency takes
// off what was read ahead. TrackLoader::TryStart measures both.
qint64 TrackEndsEditor::PlayPosition() const {
    return output_.PositionMs() + qint64(state_.SeekOffset) - state_.OutputLatency;
}

void TrackEndsEditor::TSRecordTS() {
    state_.TrackStart =
        Clamp32(std::min(std::max<qint64>(PlayPosition(), 0), qint64(state_.TrackEnd) - state_.FadeInLength));
    Redraw();
}

void TrackEndsEditor::TSRecordFI() {
    const qint64 p = PlayPosition();
    state_.FadeInLength =
        Clamp32(std::min(p - state_.TrackStart, qint64(state_.TrackEnd) - state_.TrackStart));
    Redraw();
}

void TrackEndsEditor::TSRecordTE() {
    state_.TrackEnd = Clamp32(std::min(std::max(PlayPosition(), qint64(state_.TrackStart) + state_.FadeInLength),
                                       qint64(state_.LoadedLength) - state_.FadeOutLength));
    Redraw();
}

// Before the end mark, the mark is pulled back to the play position and the fade becomes 0; after
// it, the mark stays and the fade grows. With the end at 180000, position 175000 gives end 175000
// and fade 0, while 183000 gives a fade of 3000. The mark must be set first, since the fade is
// measured from it.
void TrackEndsEditor::TSRecordFO() {
    const qint64 p = PlayPosition();
    state_.TrackEnd = Clamp32(std::min(p, qint64(state_.TrackEnd)));
    state_.FadeOutLength =
        Clamp32(std::min(p - state_.TrackEnd, qint64(state_.LoadedLength) - state_.TrackEnd));
    Redraw();
}

void TrackEndsEditor::Record(EndsEditor editor) {
    switch (editor) {
    case EndsEditor::Start: TSRecordTS(); break;
    case EndsEditor::FadeIn: TSRecordFI(); break;
    case EndsEditor::End: TSRecordTE(); break;
    case EndsEditor::FadeOut: TSRecordFO(); break;
    }
}

// Records once at the press and then marks the button as held, so RecordTrackEnds can keep moving
// the mark until TSRecMouseUp. The unsaved state is worked out at release, not at each tick.
void TrackEndsEditor::TSRecMouseDown(EndsEditor editor) {
    state_.TestPlayJumpPending = false;
    if (LoadedRecord() < 0)
        return;
    Record(editor);
    recording_[size_t(editor)] = true;
}

void TrackEndsEditor::TSRecMouseUp(EndsEditor editor) {
    recording_[size_t(editor)] = false;
    CheckTrackEndPresets();
}

void TrackEndsEditor::RecordTrackEnds() {
    for (int i = 0; i < 4; ++i)
        if (recording_[size_t(i)])
            Record(EndsEditor(i));
}

void TrackEndsEditor::TSRstClick(EndsEditor editor) {
    state_.TestPlayJumpPending = false;
    if (LoadedRecord() < 0)
        return;
    switch (editor) {
    case EndsEditor::Start: state_.TrackStart = Clamp32(Field(Field::StartTime)); break;
    case EndsEditor::FadeIn: state_.FadeInLength = Clamp32(Field(Field::FadeInDur)); break;
    case EndsEditor::End: {
        const qint64 end = Field(Field::EndTime);
        // An end of 0 or below stands for the end of the file, so the record's play time takes its
        // place as a real position.
        state_.TrackEnd = Clamp32(end <= 0 ? Field(Field::PlayTime) : end);
        break;
    }
    case EndsEditor::FadeOut: state_.FadeOutLength = Clamp32(Field(Field::FadeOutDur)); break;
    }
    Redraw();
    CheckTrackEndPresets();
}

void TrackEndsEditor::TSClearAllClick() {
    state_.FadeInLength = 0;
    state_.FadeOutLength = 0;
    state_.TrackStart = 0;
    state_.TrackEnd = state_.LoadedLength;
    Redraw();
    CheckTrackEndPresets();
}

void TrackEndsEditor::TSTestClick() {
    state_.TestPlayJumpPending = qint64(state_.TrackEnd) - state_.TrackStart - state_.FadeInLength > 20000;
    if (output_.IsInWaveDev(DeckOutput::Paused))
        transport_.PauseBtnClick();
    transport_.PlayBtnClick();
}

void TrackEndsEditor::TSSaveClick() {
    const int r = LoadedRecord();
    if (r < 0)
        return;
    // Recordings may leave negative fades or an end before the start: stored consistent.
    PlayerState& s = state_;
    // The marks are repaired before they are compared, so the record gets the same values as the
    // digits. The end goes last because it depends on the corrected start and fade-in.
    s.TrackStart = std::max(s.TrackStart, 0);
    s.FadeInLength = std::max(s.FadeInLength, 0);
    s.FadeOutLength = std::max(s.FadeOutLength, 0);
    s.TrackEnd = Clamp32(std::max(qint64(s.TrackEnd), qint64(s.TrackStart) + s.FadeInLength));
    bool changed = false;
    if (Field(Field::StartTime) != s.TrackStart) {
        db_.SetRecordField(r, IntOrEmpty(s.TrackStart), Field::StartTime);
        changed = true;
    }
    db_.SetRecordField(r, IntOrEmpty(s.FadeInLength), Field::FadeInDur);
    if (Field(Field::EndTime) != s.TrackEnd) {
        changed = true;
        // An end mark at or past the play time is stored as -1 rather than as a position. With a
        // play time of 180000, an end of 170000 is stored as a number and 180000 as -1.
        db_.SetRecordField(r, Field(Field::PlayTime) > s.TrackEnd ? IntOrEmpty(s.TrackEnd) : QStringLiteral("-1"),
                           Field::EndTime);
    }
    if (Field(Field::FadeOutDur) != s.FadeOutLength) {
        db_.SetRecordField(r, IntOrEmpty(s.FadeOutLength), Field::FadeOutDur);
        changed = true;
    }
    TSShowAll();
    if (changed && view_)
        view_->TrackEndsSaved();
    CheckTrackEndPresets();
}

bool TrackEndsEditor::TrackEndsChanged() const {
    if (LoadedRecord() < 0)
        return false;
    if (Field(Field::StartTime) != state_.TrackStart || Field(Field::FadeInDur) != state_.FadeInLength
        || Field(Field::FadeOutDur) != state_.FadeOutLength)
        return true;
    qint64 stored_end = Field(Field::EndTime);
    // Empty, 0 and the old marker all mean the end of the file, as -1 does.
    if (stored_end == kOldEndOfFile || stored_end == 0)
        stored_end = -1;
    // A stored -1 matches a working end at or past the play time, so a full-length track counts as
    // unchanged. Otherwise the numbers are compared: with a play time of 180000, a stored -1 and a
    // working end of 175000 differ.
    if (state_.TrackEnd < Field(Field::PlayTime) || stored_end != -1)
        return stored_end != state_.TrackEnd;
    return false;
}

void TrackEndsEditor::CheckTrackEndPresets() {
    state_.TrackEndsUnsaved = TrackEndsChanged();
    if (view_) {
        if (state_.TrackEndsUnsaved)
            view_->SetTrackEndsButtonColours(TrackEndsBright, TrackEndsTeal);
        else
            view_->SetTrackEndsButtonColours(TrackEndsTeal, TrackEndsBright);
    }
}

void TrackEndsEditor::ResetButtons() {
    if (view_)
        view_->SetTrackEndsButtonColours(TrackEndsTeal, TrackEndsBright);
}

void TrackEndsEditor::SetTrackEndsBtnClick() {
    AudioFileSource& source = *decks_.CurrentDeck.Source;
    if (!state_.TrackEndsEditing) {
        cross_fade_was_on_ = settings_.Buttons.CrossFade;
        if (view_) {
            if (cross_fade_was_on_)
                view_->XFadeBtnClick();
            view_->SetXFadeButtonEnabled(false);
        }
        state_.TrackEndsEditing = true;
        TSShowAll();
        if (view_)
            view_->ShowTrackEndsPanel(true);
        display_.SetPositionRange(0, state_.LoadedLength);
        state_.StopPosition = state_.LoadedLength;
        // The deck ends at its own stop point: it plays to the file's end while editing.
        source.SetEndMark(-1);
        return;
    }
    if (state_.TrackEndsUnsaved)
        return;
    if (view_) {
        if (cross_fade_was_on_)
            view_->XFadeBtnClick();
        view_->SetXFadeButtonEnabled(true);
    }
    cross_fade_was_on_ = false;
    state_.TrackEndsEditing = false;
    if (view_)
        view_->ShowTrackEndsPanel(false);
    const qint64 stop = qint64(state_.TrackEnd) + state_.FadeOutLength;
    source.SetEndMark(state_.TrackEnd);
    source.SetFadeOut(state_.FadeOutLength);
    display_.SetPositionRange(state_.TrackStart, state_.LoadedLength);
    // A position within the last 2000 ms before the stop point, or past it, starts the track again
    // from its start mark. With the end at 180000 and a fade-out of 4000 the stop is 184000, so
    // 182500 restarts. The test comes before the range is narrowed to the stop point.
    if (display_.Position() > stop - 2000)
        loader_.StartAudioPlayer(state_.TrackStart);
    state_.StopPosition = Clamp32(stop);
    display_.SetPositionRange(state_.TrackStart, stop);
}
