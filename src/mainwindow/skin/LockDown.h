#pragma once
// The lock-down strings: two strings of 70 characters, "Disabled" and "Hidden". A
// character other than "0" at position N (counted from 1) disables or hides the main
// window's controls of that position; five positions of "Disabled" lock whole groups of
// operations. Plain data and functions over Qt Core; the window applies the result.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

inline constexpr int LockDownPositions = 70;
// Positions 1 to 55 govern controls of the window.
inline constexpr int LockDownControlPositions = 55;

// The nine lock flags, each from one "Disabled" position.
struct LockDownFlags {
    bool PresetCoverLocked = false;        // 12
    bool TrackDoubleClickAllowed = true;   // 25, true when its character is "0"
    bool DragDropAllowed = true;           // 30, true when its character is "0"
    bool ViewCaptionEditLocked = false;    // 43
    bool FunctionKeysLocked = false;       // 61
    bool OtherKeysLocked = false;          // 62
    bool CaptionEditingLocked = false;     // 63
    bool LibraryPanelEditingLocked = false;  // 64
    bool FileOpenDialogsLocked = false;    // 65
    bool operator==(const LockDownFlags&) const = default;
};

// One position: its row caption in the settings page and the controls it governs. Each
// list is the leading control and then its followers, which take the same state.
struct LockDownPosition {
    int n = 0;
    QString caption;
    QStringList disabled;  // enabled from the "Disabled" character
    QStringList hidden;    // visible from the "Hidden" character
    bool disabled_box = true;  // the page shows a "Disabled" box
    bool hidden_box = true;    // the page shows a "Hidden" box
};

// Positions 1 to 55 in order.
const std::vector<LockDownPosition>& LockDownTable();
// The position's entry; null for a position outside 1 to 55.
const LockDownPosition* LockDownEntry(int n);
// The page's rows from the top.
const std::vector<int>& LockDownPageOrder();

// The five lock boxes beside the rows: position 61 to 65 and caption.
struct LockDownBox {
    int n;
    const char* caption;
};
const std::vector<LockDownBox>& LockDownBoxes();

// Character N of a string counts as set when it exists and is not "0".
bool LockDownSet(const QString& text, int n);
// Sets character N to "1" or "0", padding with "0" when the string is shorter.
void SetLockDownChar(QString& text, int n, bool on);

LockDownFlags LockDownFlagsOf(const QString& disabled);

// The group panels shown: each is hidden when every "Hidden" character of its
// positions is set.
struct LockDownGroups {
    bool ViewBtnPnl = true;       // 33 to 42
    bool PlaylistBtnPnl = true;   // 47 to 51
    bool SLButtonsPnl = true;     // 53 to 55
};
LockDownGroups LockDownGroupsOf(const QString& hidden);

// What the window is told, position by position.
class LockDownTarget {
public:
    virtual ~LockDownTarget() = default;
    // A control the window lacks is left alone.
    virtual void SetControlEnabled(const QString& name, bool enabled) = 0;
    virtual void SetControlVisible(const QString& name, bool visible) = 0;
    // The lock flags, after the controls and the group panels.
    virtual void SetLockFlags(const LockDownFlags& flags) = 0;
    // No control of the window holds the keyboard focus (keys locked).
    virtual void ClearActiveControl() = 0;
};

// ApplyDisableHide: the strings brought to 70 characters (see PadDisableHide), then
// positions 1 to 55 in order, the three group panels and the lock flags.
void ApplyDisableHide(QString& disabled, QString& hidden, LockDownTarget& target);

// The "Enable / Disable" page without its widgets: the boxes, the restore point and the
// buttons. Every change applies both strings at once through apply.
class LockDownPage {
public:
    // The strings live elsewhere (the settings); apply runs ApplyDisableHide on them.
    LockDownPage(QString& disabled, QString& hidden, std::function<void()> apply);

    // Entering the page: the restore point takes both strings.
    void Enter();
    // ShowDisableHide: whether the "Disabled" or "Hidden" box with Tag n is ticked.
    bool DisabledTicked(int n) const;
    bool HiddenTicked(int n) const;
    // A box ticked or cleared (Tag n; 61 to 65 are the lock boxes, in "Disabled").
    void SetDisabled(int n, bool ticked);
    void SetHidden(int n, bool ticked);
    // "Save": the restore point takes both strings (they reach the file at power-down).
    void Save();
    // "Cancel": both strings from the restore point, applied.
    void Cancel();
    // "Clear" and "Set Page Defaults": both strings emptied and applied.
    void Clear();

private:
    QString& disabled_;
    QString& hidden_;
    std::function<void()> apply_;
    QString kept_disabled_;
    QString kept_hidden_;
};
