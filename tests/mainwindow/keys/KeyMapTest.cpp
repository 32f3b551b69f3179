// The key translation and the main window's key map, as (key, shifts, locks) to
// (action, consumed) against a recording set of actions.
#include "mainwindow/keys/KeyMap.h"
#include "mainwindow/keys/VirtualKeys.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Tests two stages of key handling: the translation of a Qt key, its modifiers and its scan code
// into a virtual key, and the map from virtual key, shifts and locks to an action. The map runs
// against a recording set of actions, so a test sees what was asked for and whether the key was
// consumed. Table rows each get a new map, because a map remembers the last key; the tests of key
// sequences keep one map throughout.
TEST(VirtualKeysTest, KeysTranslateToTheirVirtualKeysWhateverTheLayoutMakesOfShiftedDigits) {
    constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
    constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    constexpr Qt::KeyboardModifiers ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        const char* what;
        int qt_key;
        Qt::KeyboardModifiers modifiers;
        // Zero stands for no scan code. For the digit row the digit is the code less 9, so 10
        // gives '1', 12 gives '3' and 16 gives '7'; 19 gives 10, which is the key '0'.
        quint32 scan_code;
        // Zero where the key has no translation.
        int expected;
    };
    // With a scan code, the place on the keyboard decides and not the symbol: an equals sign from
    // code 19 is '0'. Without one, a shifted symbol is turned back into its digit, but only while
    // Shift is held. The keypad's 1 stays apart from the digit row even with Ctrl.
    const Case cases[] = {
        {"F5", Qt::Key_F5, none, 0, 0x74},
        {"F12", Qt::Key_F12, Qt::ControlModifier, 0, 0x7B},
        {"Pause", Qt::Key_Pause, none, 0, vk::Pause},
        {"Page Down", Qt::Key_PageDown, none, 0, vk::Next},
        {"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier, 0, vk::Return},
        {"Escape", Qt::Key_Escape, none, 0, vk::Escape},
        {"a letter", Qt::Key_W, Qt::ControlModifier, 0, 'W'},
        {"a digit", Qt::Key_7, Qt::ControlModifier, 16, '7'},
        {"Shift+1 on the common layout", Qt::Key_Exclam, ctrl_shift, 10, '1'},
        {"Shift+3 where the layout gives a section sign", Qt::Key_section, ctrl_shift, 12, '3'},
        {"Shift+0 where the layout gives an equals sign", Qt::Key_Equal, ctrl_shift, 19, '0'},
        {"the digit key that gives a symbol unshifted", Qt::Key_Ampersand, Qt::ControlModifier, 10, '1'},
        {"Shift+1 without a scan code", Qt::Key_Exclam, shift, 0, '1'},
        {"Shift+0 without a scan code", Qt::Key_ParenRight, ctrl_shift, 0, '0'},
        {"a symbol without Shift or scan code", Qt::Key_Exclam, none, 0, 0},
        {"the keypad's 1 is no digit key", Qt::Key_1, Qt::KeypadModifier | Qt::ControlModifier, 87, vk::Numpad0 + 1},
        {"a non-Latin letter counts by its place", 0x0444, Qt::ControlModifier, 38, 'A'},
        {"a key the map does not know", Qt::Key_VolumeUp, none, 123, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VirtualKeyOf(c.qt_key, c.modifiers, c.scan_code), c.expected);
    }
    // Keyboard modifiers and a held mouse button end up in one set, which is how a button can keep
    // a shortcut from matching.
    EXPECT_EQ(KeyShiftsOf(Qt::ShiftModifier | Qt::ControlModifier, Qt::RightButton),
              KeyShift::Shift | KeyShift::Ctrl | KeyShift::Right);
}

// Stands in for the window: it notes what the map asks for and answers the map's two questions
// from fields that a test sets.
class RecordingActions : public KeyActions {
public:
    void Act(KeyAction action) override {
        // Every key press resets the idle count, so resets are counted apart; in acts they would
        // stand beside each expected action.
        if (action == KeyAction::ResetIdleCount)
            ++idle_resets;
        else
            acts.push_back(action);
    }
    void SelectView(int view) override { views.push_back(view); }
    bool SearchPathsShowing() const override { return search_paths_showing; }
    bool ControlFocused() const override { return control_focused; }

    std::vector<KeyAction> acts;
    std::vector<int> views;
    int idle_resets = 0;
    // While true, F5 clears the selection of the search paths instead of going to the previous
    // track.
    bool search_paths_showing = false;
    // While true, F1 is left to the control instead of opening the help.
    bool control_focused = false;
};

constexpr KeyShifts kNone;
constexpr KeyShifts kCtrl(KeyShift::Ctrl);
constexpr KeyShifts kCtrlShift = KeyShift::Ctrl | KeyShift::Shift;
constexpr KeyShifts kAlt(KeyShift::Alt);
constexpr KeyLocks kFree{};
constexpr KeyLocks kFunctionLocked{.function_keys = true};
constexpr KeyLocks kOtherLocked{.other_keys = true};
constexpr KeyLocks kBothLocked{.function_keys = true, .other_keys = true};

struct MapCase {
    const char* what;
    int key;
    KeyShifts shifts;
    KeyLocks locks;
    // Empty when nothing but the idle reset may happen.
    std::optional<KeyAction> action;
    // Independent of the action: Escape acts but is passed on, while a locked key can be swallowed
    // without acting.
    bool consumed;
};

// Runs each row on a map and a recorder of its own, so no row depends on the key before it.
void RunCases(std::initializer_list<MapCase> cases) {
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingActions actions;
        KeyMap map(actions);
        // A copy, because FormKeyDown takes the key by reference and sets it to 0 when it consumes
        // it.
        int key = c.key;
        EXPECT_EQ(map.FormKeyDown(key, c.shifts, c.locks), c.consumed);
        EXPECT_EQ(key, c.consumed ? 0 : c.key);
        // Exactly one reset for each key, also for those that are locked or unknown.
        EXPECT_EQ(actions.idle_resets, 1);
        EXPECT_TRUE(actions.views.empty());
        if (c.action)
            EXPECT_EQ(actions.acts, std::vector<KeyAction>{*c.action});
        else
            EXPECT_TRUE(actions.acts.empty());
    }
}

// The two locks work differently. Locked function keys are passed on without acting, so F5 comes
// back unconsumed; locked other keys are swallowed, so Ctrl+S and Escape are consumed with no
// action. With both locks F5 is not taken as a player key and is then swallowed with the rest.
// Alt+F4 and Ctrl+Alt+Shift+Z are tested before either lock and work under both.
TEST(KeyMapTest, PlayerKeysActUnlessFunctionKeysAreLockedAndOtherLocksSwallowTheRest) {
    using A = KeyAction;
    // Those two early shortcuts need exactly their shifts: Alt+Shift+F4 only toggles the size, and
    // a held mouse button stops Ctrl+Alt+Shift+Z. The volume keys are looser, as F11 with Alt
    // still turns the volume up.
    RunCases({
        {"F5", vk::F(5), kNone, kFree, A::PreviousTrack, true},
        {"F6", vk::F(6), kNone, kFree, A::StopPlay, true},
        {"F7", vk::F(7), kNone, kFree, A::Pause, true},
        {"Pause", vk::Pause, kNone, kFree, A::Pause, true},
        {"F8", vk::F(8), kNone, kFree, A::Play, true},
        {"F9", vk::F(9), kNone, kFree, A::NextTrack, true},
        {"F10", vk::F(10), kNone, kFree, A::VolumeDown, true},
        {"Ctrl+F10", vk::F(10), kCtrl, kFree, A::FineVolumeDown, true},
        {"F11", vk::F(11), kAlt, kFree, A::VolumeUp, true},
        {"Ctrl+F11", vk::F(11), kCtrl, kFree, A::FineVolumeUp, true},
        {"F12", vk::F(12), kNone, kFree, A::Mute, true},
        {"F5 with function keys locked", vk::F(5), kNone, kFunctionLocked, std::nullopt, false},
        {"F12 with function keys locked", vk::F(12), kNone, kFunctionLocked, std::nullopt, false},
        {"Escape with function keys locked", vk::Escape, kNone, kFunctionLocked, A::Escape, false},
        {"Ctrl+S with function keys locked", 'S', kCtrl, kFunctionLocked, A::NextSkin, true},
        {"F5 with other keys locked", vk::F(5), kNone, kOtherLocked, A::PreviousTrack, true},
        {"Ctrl+S with other keys locked", 'S', kCtrl, kOtherLocked, std::nullopt, true},
        {"Escape with other keys locked", vk::Escape, kNone, kOtherLocked, std::nullopt, true},
        {"F5 with both locked", vk::F(5), kNone, kBothLocked, std::nullopt, true},
        {"Alt+F4 before the locks", vk::F(4), kAlt, kBothLocked, A::PowerDown, true},
        {"Ctrl+Alt+Shift+Z before the locks", 'Z', kCtrlShift | KeyShift::Alt, kBothLocked, A::OpenSettings, true},
        {"Ctrl+Shift+Z", 'Z', kCtrlShift, kFree, std::nullopt, false},
        {"Ctrl+Alt+Shift+Z with a mouse button", 'Z', kCtrlShift | KeyShift::Alt | KeyShift::Left, kFree,
         std::nullopt, false},
        {"Ctrl+F4", vk::F(4), kCtrl, kFree, A::ToggleSize, true},
        {"Alt+Shift+F4", vk::F(4), kAlt | KeyShift::Shift, kFree, A::ToggleSize, true},
        {"Escape", vk::Escape, kCtrl, kFree, A::Escape, false},
        {"F1 with no control focused", vk::F(1), kNone, kFree, A::Help, true},
        {"F2", vk::F(2), kNone, kFree, A::OpenFilter, true},
        {"F3", vk::F(3), kNone, kFree, A::OpenTrackEditor, true},
        {"F4", vk::F(4), kNone, kFree, A::ToggleSize, true},
        {"a plain letter", 'S', kNone, kFree, std::nullopt, false},
        {"Alt with a letter", 'S', kAlt, kFree, std::nullopt, false},
        {"Enter alone", vk::Return, kNone, kFree, std::nullopt, false},
    });
}

// The same letter has separate meanings with and without Shift: Ctrl+A adds the view to the play
// list, Ctrl+Shift+A focuses the tree. Combinations without a row, such as Ctrl+C or Ctrl+Shift+B,
// do nothing and stay unconsumed, so they can still reach the focused control.
TEST(KeyMapTest, EveryCtrlAndCtrlShiftRowActsAndOthersAreLeft) {
    using A = KeyAction;
    // Used in some rows to show that an added Alt makes no difference to the Ctrl letters; the
    // Ctrl+Shift+W row does the same.
    const KeyShifts ctrl_alt = kCtrl | KeyShift::Alt;
    RunCases({
        {"Ctrl+A", 'A', kCtrl, kFree, A::AddViewToPlayList, true},
        {"Ctrl+B", 'B', kCtrl, kFree, A::SwitchPane, true},
        {"Ctrl+D", 'D', kCtrl, kFree, A::EffectOnOff, true},
        {"Ctrl+E", 'E', kCtrl, kFree, A::Centre, true},
        {"Ctrl+F", 'F', kCtrl, kFree, A::FilterOnOff, true},
        {"Ctrl+H", 'H', kCtrl, kFree, A::ToggleHeight, true},
        {"Ctrl+I", 'I', kCtrl, kFree, A::NextVisual1, true},
        {"Ctrl+J", 'J', kCtrl, kFree, A::NextVisual2, true},
        {"Ctrl+K", 'K', ctrl_alt, kFree, A::NextVisual3, true},
        {"Ctrl+L", 'L', kCtrl, kFree, A::ShowLibrary, true},
        {"Ctrl+M", 'M', kCtrl, kFree, A::Minimise, true},
        {"Ctrl+N", 'N', kCtrl, kFree, A::SwitchArtistMode, true},
        {"Ctrl+O", 'O', kCtrl, kFree, A::StartScreenSaver, true},
        {"Ctrl+P", 'P', kCtrl, kFree, A::PowerDown, true},
        {"Ctrl+Q", 'Q', kCtrl, kFree, A::RestoreOrEndVisual, true},
        {"Ctrl+R", 'R', kCtrl, kFree, A::ToggleSize, true},
        {"Ctrl+S", 'S', kCtrl, kFree, A::NextSkin, true},
        {"Ctrl+T", 'T', kCtrl, kFree, A::SwitchTimeDisplay, true},
        {"Ctrl+U", 'U', kCtrl, kFree, A::TimeSwitchOnOff, true},
        {"Ctrl+W", 'W', ctrl_alt, kFree, A::NextWidth, true},
        {"Ctrl+C", 'C', kCtrl, kFree, std::nullopt, false},
        {"Ctrl+Shift+A", 'A', kCtrlShift, kFree, A::FocusTree, true},
        {"Ctrl+Shift+D", 'D', kCtrlShift, kFree, A::FocusTrackList, true},
        {"Ctrl+Shift+E", 'E', kCtrlShift, kFree, A::ShowPlayList, true},
        {"Ctrl+Shift+F", 'F', kCtrlShift, kFree, A::PlaySelected, true},
        {"Ctrl+Shift+G", 'G', kCtrlShift, kFree, A::Promote, true},
        {"Ctrl+Shift+H", 'H', kCtrlShift, kFree, A::Demote, true},
        {"Ctrl+Shift+I", 'I', kCtrlShift, kFree, A::DeleteEntries, true},
        {"Ctrl+Shift+J", 'J', kCtrlShift, kFree, A::ClearPlayList, true},
        {"Ctrl+Shift+K", 'K', kCtrlShift, kFree, A::RemoveRepeats, true},
        {"Ctrl+Shift+L", 'L', kCtrlShift, kFree, A::SwitchPlayed, true},
        {"Ctrl+Shift+M", 'M', kCtrlShift, kFree, A::SavePlayList, true},
        {"Ctrl+Shift+N", 'N', kCtrlShift, kFree, A::LoadSaved, true},
        {"Ctrl+Shift+O", 'O', kCtrlShift, kFree, A::AddSaved, true},
        {"Ctrl+Shift+P", 'P', kCtrlShift, kFree, A::DeleteSaved, true},
        {"Ctrl+Shift+T", 'T', kCtrlShift, kFree, A::RepeatOnOff, true},
        {"Ctrl+Shift+U", 'U', kCtrlShift, kFree, A::FocusPlayList, true},
        {"Ctrl+Shift+W", 'W', kCtrlShift | KeyShift::Alt, kFree, A::FocusSavedLists, true},
        {"Ctrl+Shift+Y", 'Y', kCtrlShift, kFree, A::ShuffleOnOff, true},
        {"Ctrl+Shift+B", 'B', kCtrlShift, kFree, std::nullopt, false},
        {"Ctrl+Shift+S", 'S', kCtrlShift, kFree, std::nullopt, false},
    });
}

// A digit from 1 to 9 stands for itself and 0 for 10; Shift adds 10. So Ctrl+0 is view 10,
// Ctrl+Shift+1 is 1 + 10 = 11 and Ctrl+Shift+0 is 10 + 10 = 20.
TEST(KeyMapTest, CtrlDigitsSelectViewsOneToTwentyWhateverAlt) {
    struct Case {
        const char* what;
        int key;
        KeyShifts shifts;
        // Counted from 1, as it is handed to SelectView.
        int view;
    };
    const Case cases[] = {
        {"Ctrl+1", '1', kCtrl, 1},
        {"Ctrl+Alt+1", '1', kCtrl | KeyShift::Alt, 1},
        {"Ctrl+9", '9', kCtrl, 9},
        {"Ctrl+0", '0', kCtrl, 10},
        {"Ctrl+Shift+1", '1', kCtrlShift, 11},
        {"Ctrl+Shift+Alt+1", '1', kCtrlShift | KeyShift::Alt, 11},
        {"Ctrl+Shift+0", '0', kCtrlShift, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingActions actions;
        KeyMap map(actions);
        int key = c.key;
        EXPECT_TRUE(map.FormKeyDown(key, c.shifts, kFree));
        // Compares the whole list, so a view selected twice would fail too.
        EXPECT_EQ(actions.views, std::vector<int>{c.view});
    }
    RecordingActions actions;
    KeyMap map(actions);
    int key = '1';
    // Without Ctrl a digit is ordinary typing: it is neither consumed nor taken as a view.
    EXPECT_FALSE(map.FormKeyDown(key, KeyShift::Shift, kFree));
    EXPECT_TRUE(actions.views.empty());
}

// The outcome for Enter depends on the key before it, so all presses go through one map.
TEST(KeyMapTest, EnterRightAfterPageDownDropsTheFocusAndIsSwallowed) {
    RecordingActions actions;
    KeyMap map(actions);
    // Takes the key by value, so the zero written for a consumed key does not reach the caller.
    const auto press = [&map](int key) { return map.FormKeyDown(key, kNone, kFree); };
    // Page Down itself is passed on, so the list still scrolls; the map only remembers it.
    EXPECT_FALSE(press(vk::Next));
    EXPECT_TRUE(press(vk::Return));
    EXPECT_EQ(actions.acts, std::vector<KeyAction>{KeyAction::DropFocus});
    // Only right after it: another key between lets Enter through.
    actions.acts.clear();
    EXPECT_FALSE(press(vk::Next));
    EXPECT_FALSE(press(vk::Down));
    // Down has replaced Page Down as the last key, so this Enter is passed on and no focus is
    // dropped.
    EXPECT_FALSE(press(vk::Return));
    EXPECT_TRUE(actions.acts.empty());
    // A key is remembered even when it led to no action.
    EXPECT_EQ(map.LastKey(), vk::Return);
}

TEST(KeyMapTest, FocusedControlKeepsF1AndTheSearchPathsWindowTakesF5) {
    RecordingActions actions;
    KeyMap map(actions);
    // Stays set for the whole test, which also shows that a focused control does not hold back F5
    // and F6.
    actions.control_focused = true;
    int key = vk::F(1);
    EXPECT_FALSE(map.FormKeyDown(key, kNone, kFree));
    actions.search_paths_showing = true;
    // Set anew for each press, since a consumed key comes back as 0.
    key = vk::F(5);
    EXPECT_TRUE(map.FormKeyDown(key, kNone, kFree));
    key = vk::F(6);
    EXPECT_TRUE(map.FormKeyDown(key, kNone, kFree));
    // F1 left no entry. The search paths window changes F5 alone; F6 still stops the player.
    EXPECT_EQ(actions.acts, (std::vector<KeyAction>{KeyAction::ClearSearchPathsSelection, KeyAction::StopPlay}));
}

}  // namespace
