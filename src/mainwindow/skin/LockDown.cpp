/*
 * Interprets two strings of flags, one for disabled and one for hidden, in which character n
 * (counted from 1) belongs to lock position n. A table links positions 1 to 55 to control names,
 * and ApplyDisableHide walks it to set the state of each named control through a LockDownTarget.
 * Positions without a control of their own work through the flags that LockDownFlagsOf collects.
 * LockDownPage edits the strings one character at a time, calls its apply function after each
 * change and keeps copies for Cancel.
 */
#include "mainwindow/skin/LockDown.h"

#include "player/MainSettings.h"

namespace {

QStringList Names(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

// Entries have to be added in ascending order of n, from 1 and without gaps, because LockDownEntry
// finds position n at index n - 1.
std::vector<LockDownPosition> MakeTable() {
    std::vector<LockDownPosition> table;
    // Same controls for both strings, with followers that only follow visibility.
    const auto both = [&table](int n, const char* caption, std::initializer_list<const char*> controls,
                               std::initializer_list<const char*> visible_followers = {}) {
        LockDownPosition p;
        p.n = n;
        p.caption = QString::fromLatin1(caption);
        p.disabled = Names(controls);
        p.hidden = Names(controls) + Names(visible_followers);
        table.push_back(p);
    };
    const auto add = [&table](int n, const char* caption, std::initializer_list<const char*> disabled,
                              std::initializer_list<const char*> hidden, bool disabled_box, bool hidden_box) {
        table.push_back({n, QString::fromLatin1(caption), Names(disabled), Names(hidden), disabled_box, hidden_box});
    };
    both(1, " Power Button", {"PowerBtn"}, {"PowerLED"});
    both(2, " Help Button", {"HelpBtn"});
    both(3, " Mute Button", {"MuteBtn"});
    add(4, " Master Volume Slider", {"MasterVolumeSldr"}, {"MasterVolumeSldr"}, false, true);
    add(5, " Track Position Slider", {"TrackPosSldr"}, {"TrackPosSldr"}, false, true);
    both(6, " Previous Track Button", {"PrevBtn"}, {"PrevLED"});
    both(7, " Stop Play Button", {"StopBtn"}, {"StopLED"});
    both(8, " Pause Button", {"PauseBtn"}, {"PauseLED"});
    both(9, " Play Button", {"PlayBtn"}, {"PlayLED"});
    both(10, " Next Button", {"NextBtn"}, {"NextLED"});
    // With an empty disabled list, a "1" here in the disabled string reaches no control. Positions
    // 12, 25, 30 and 43 have empty lists too, but LockDownFlagsOf turns them into flags.
    add(11, " Small Display Panel", {}, {"SmallDisplayPnl"}, true, true);
    add(12, " Preset Cover", {}, {"PresetCoverPnl", "PresetControlsPnl"}, true, true);
    both(13, " Minimize Button", {"MinimiseBtn"});
    both(14, " Maximize Button", {"ToggleSizeBtn"});
    both(15, " Track Info Button", {"CurrentTrackInfoBtn"});
    both(16, " Utility Panel Button", {"OpenMaintPanelBtn"});
    both(17, " Timer Button", {"TimeSwitchBtn"}, {"TimeSwitchModeLED"});
    both(18, " Repeat Button", {"RepeatBtn"}, {"RepeatLED"});
    both(19, " Shuffle Button", {"ShuffleBtn"}, {"ShuffleLED"});
    add(20, " Spectrum Display", {"Spectrum"}, {"SpectrumPnl"}, true, true);
    both(21, " Master Equalizer",
         {"MasterEq01Sldr", "MasterEq02Sldr", "MasterEq03Sldr", "MasterEq04Sldr", "MasterEq05Sldr", "MasterEq06Sldr",
          "MasterEq07Sldr", "MasterEq08Sldr", "MasterEq09Sldr", "MasterEq10Sldr", "ResetMasterEqBtn"});
    both(22, " Clock Display", {"ClockDisplayPnl"});
    both(23, " Clock Control Panel", {"TimeSettingsCoverPnl", "ClockBtnsPnl"});
    both(24, " Launch Remote Button", {"RemoteBtn"});
    add(25, " Double-click on Track", {}, {}, true, false);
    both(26, " Set System Time Button", {"SetSysTimeBtn"});
    both(27, " Small CD Cover Panel", {"CDCoverPnl"});
    both(28, " Library Button", {"LibraryBtn"}, {"LibraryBtnPnl"});
    both(29, " Album / Track Buttons", {"SortBtnPnl"});
    add(30, " Drag and Drop", {}, {}, true, false);
    both(31, " Library Filter Buttons", {"FilterBtnPnl"});
    both(32, " Edit View Button", {"EditBtnPnl"});
    both(33, " Scroll Buttons Left", {"ScrollViewsRightBtn"});
    both(34, " Scroll Buttons Right", {"ScrollViewsLeftBtn"});
    for (int i = 1; i <= 8; ++i) {
        // The number is padded to two digits to match the object names: i = 1 gives position 35
        // and "ViewButton01", i = 8 gives position 42 and "ViewButton08".
        const QString button = QStringLiteral("ViewButton%1").arg(i, 2, 10, QLatin1Char('0'));
        table.push_back({34 + i, QStringLiteral(" View Button %1").arg(i), {button}, {button}, true, true});
    }
    add(43, " View Button Caption Edit", {}, {}, true, false);
    both(44, " Artist List Button", {"CurrentViewBtn"});
    both(45, " Crossfade Button", {"XFadeBtn"}, {"XFadeLED"});
    both(46, " Playlist Button", {"PlaylistBtn"}, {"PLHeaderRightPnl"});
    both(47, " Play From Playlist Button", {"PlaySelectedBtn"});
    both(48, " Move Up / Dn Buttons", {"PromoteBtn", "DemoteBtn"});
    both(49, " Delete Playlist Item", {"DeleteTrackBtn"});
    both(50, " Clear Playlist", {"ClearPlayListBtn"});
    both(51, " Remove Duplicates", {"NoDupsBtn"});
    both(52, " Save Playlist", {"SaveBtn"}, {"SaveBtnPnl", "SaveNamePnl"});
    both(53, " Load Saved Playlist", {"LoadBtn"});
    both(54, " Add Saved Playlist", {"AddToBtn"});
    both(55, " Delete Saved Playlist", {"DeleteBtn"});
    return table;
}

// True only when the whole range is set. A string that ends before "to" gives false, since
// LockDownSet counts characters past the end as clear.
bool AllSet(const QString& text, int from, int to) {
    for (int n = from; n <= to; ++n)
        if (!LockDownSet(text, n))
            return false;
    return true;
}

}  // namespace

const std::vector<LockDownPosition>& LockDownTable() {
    static const std::vector<LockDownPosition> table = MakeTable();
    return table;
}

const LockDownPosition* LockDownEntry(int n) {
    // Positions outside the table, such as the boxes from 61 on, have no entry and give null, so
    // callers must test the result.
    if (n < 1 || n > LockDownControlPositions)
        return nullptr;
    return &LockDownTable()[size_t(n - 1)];
}

const std::vector<int>& LockDownPageOrder() {
    static const std::vector<int> order = [] {
        // This is the order for display only; the table stays sorted by number. Position 24 moves
        // up behind 2, 45 comes after 19, and 25 and 30 stand between 27 and 28. The pieces
        // together name each position from 1 to 55 once, so a new position has to be added here as
        // well as in the table.
        std::vector<int> rows{1, 2, 24};
        for (int n = 3; n <= 19; ++n)
            rows.push_back(n);
        rows.push_back(45);
        for (int n = 20; n <= 23; ++n)
            rows.push_back(n);
        for (int n : {26, 27, 25, 30, 28, 29})
            rows.push_back(n);
        for (int n = 31; n <= 44; ++n)
            rows.push_back(n);
        for (int n = 46; n <= 55; ++n)
            rows.push_back(n);
        return rows;
    }();
    return order;
}

const std::vector<LockDownBox>& LockDownBoxes() {
    // These positions lie beyond the control table and affect no control by name. They take effect
    // through LockDownFlagsOf, which reads the same numbers.
    static const std::vector<LockDownBox> boxes{{61, "Disable Keyboard Function Keys"},
                                                {62, "Disable Other Keyboard Keys"},
                                                {63, "Disable Caption Editing"},
                                                {64, "Disable Library Panel Editing"},
                                                {65, "Disable All File Open Dialogs"}};
    return boxes;
}

// Any character other than "0" counts as set. A position outside the string counts as clear, so an
// empty string locks nothing.
bool LockDownSet(const QString& text, int n) { return n >= 1 && n <= text.size() && text[n - 1] != u'0'; }

void SetLockDownChar(QString& text, int n, bool on) {
    if (n < 1)
        return;
    // The gap is filled with "0" so that the positions in between stay clear: setting position 4
    // in "1" gives "1001". Clearing a position past the end lengthens the string too.
    if (text.size() < n)
        text += QString(n - text.size(), u'0');
    text[n - 1] = on ? u'1' : u'0';
}

LockDownFlags LockDownFlagsOf(const QString& disabled) {
    LockDownFlags flags;
    flags.PresetCoverLocked = LockDownSet(disabled, 12);
    // The two "Allowed" flags are the inverse of their character, while the "Locked" flags follow
    // it directly. An empty string therefore allows both actions.
    flags.TrackDoubleClickAllowed = !LockDownSet(disabled, 25);
    flags.DragDropAllowed = !LockDownSet(disabled, 30);
    flags.ViewCaptionEditLocked = LockDownSet(disabled, 43);
    flags.FunctionKeysLocked = LockDownSet(disabled, 61);
    flags.OtherKeysLocked = LockDownSet(disabled, 62);
    flags.CaptionEditingLocked = LockDownSet(disabled, 63);
    flags.LibraryPanelEditingLocked = LockDownSet(disabled, 64);
    flags.FileOpenDialogsLocked = LockDownSet(disabled, 65);
    return flags;
}

LockDownGroups LockDownGroupsOf(const QString& hidden) {
    // A panel that holds several buttons disappears only when all of them are hidden. Positions 33
    // to 42 are the two scroll and eight view buttons; a single "0" among them keeps ViewBtnPnl
    // visible. Position 52 belongs to neither of the other ranges, as its table entry hides
    // SaveBtnPnl itself.
    return {!AllSet(hidden, 33, 42), !AllSet(hidden, 47, 51), !AllSet(hidden, 53, 55)};
}

void ApplyDisableHide(QString& disabled, QString& hidden, LockDownTarget& target) {
    PadDisableHide(disabled, hidden);
    for (const LockDownPosition& position : LockDownTable()) {
        // Both states are sent for every position, clear ones included, so that removing a lock
        // enables or shows its controls again.
        const bool enabled = !LockDownSet(disabled, position.n);
        const bool visible = !LockDownSet(hidden, position.n);
        for (const QString& name : position.disabled)
            target.SetControlEnabled(name, enabled);
        for (const QString& name : position.hidden)
            target.SetControlVisible(name, visible);
    }
    const LockDownGroups groups = LockDownGroupsOf(hidden);
    target.SetControlVisible(QStringLiteral("ViewBtnPnl"), groups.ViewBtnPnl);
    target.SetControlVisible(QStringLiteral("PlaylistBtnPnl"), groups.PlaylistBtnPnl);
    target.SetControlVisible(QStringLiteral("SLButtonsPnl"), groups.SLButtonsPnl);
    const LockDownFlags flags = LockDownFlagsOf(disabled);
    target.SetLockFlags(flags);
    // This follows SetLockFlags, so the target already has the new flags when the call arrives.
    // Either keyboard lock is enough to cause it.
    if (flags.FunctionKeysLocked || flags.OtherKeysLocked)
        target.ClearActiveControl();
}

// The apply function must not be empty: it is called without a test, and an empty std::function
// throws std::bad_function_call.
LockDownPage::LockDownPage(QString& disabled, QString& hidden, std::function<void()> apply)
    : disabled_(disabled), hidden_(hidden), apply_(std::move(apply)) {}

// Takes the copies that Cancel goes back to, so it has to run before the first edit.
void LockDownPage::Enter() {
    kept_disabled_ = disabled_;
    kept_hidden_ = hidden_;
}

bool LockDownPage::DisabledTicked(int n) const {
    // The rows' boxes are filled up to the length of "Hidden"; the lock boxes always.
    if (n <= LockDownControlPositions && n > hidden_.size())
        return false;
    return LockDownSet(disabled_, n);
}

bool LockDownPage::HiddenTicked(int n) const { return LockDownSet(hidden_, n); }

void LockDownPage::SetDisabled(int n, bool ticked) {
    // The string changes first and apply_ runs afterwards, so each tick takes effect at once and
    // not only on Save.
    SetLockDownChar(disabled_, n, ticked);
    apply_();
}

void LockDownPage::SetHidden(int n, bool ticked) {
    SetLockDownChar(hidden_, n, ticked);
    apply_();
}

// Stores nothing outside the page; it makes the current strings the new state for Cancel to return
// to.
void LockDownPage::Save() { Enter(); }

void LockDownPage::Cancel() {
    disabled_ = kept_disabled_;
    hidden_ = kept_hidden_;
    apply_();
}

void LockDownPage::Clear() {
    // The kept copies stay as they are, so Cancel after Clear brings the earlier locks back until
    // Save or Enter is called.
    disabled_.clear();
    hidden_.clear();
    apply_();
}
