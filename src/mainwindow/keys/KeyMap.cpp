/*
 * Turns a virtual key and its shift state into a KeyAction through ordered checks and constant
 * tables, and hands the action to KeyActions. FormKeyDown runs the main window's steps and calls
 * TestPlayerKeyDown for the hot keys, which other windows can also enter directly. The key travels
 * by reference, so a consumed key reaches the caller as 0 along with a true result. Between calls
 * only last_key_ is kept, for the check on Page Down followed by Enter.
 */
#include "mainwindow/keys/KeyMap.h"

#include <array>
#include <span>

namespace {

struct KeyRow {
    int key;
    KeyAction action;
};

// Both actions are spelled out in each row, so the lookup needs no fallback. They differ for F10
// and F11 alone, where Ctrl makes the volume step a fine one.
struct PlayerKeyRow {
    int key;
    KeyAction action;
    KeyAction with_ctrl;
};

constexpr std::array<PlayerKeyRow, 9> kPlayerKeys{{
    {vk::F(5), KeyAction::PreviousTrack, KeyAction::PreviousTrack},
    {vk::F(6), KeyAction::StopPlay, KeyAction::StopPlay},
    {vk::F(7), KeyAction::Pause, KeyAction::Pause},
    {vk::Pause, KeyAction::Pause, KeyAction::Pause},
    {vk::F(8), KeyAction::Play, KeyAction::Play},
    {vk::F(9), KeyAction::NextTrack, KeyAction::NextTrack},
    {vk::F(10), KeyAction::VolumeDown, KeyAction::FineVolumeDown},
    {vk::F(11), KeyAction::VolumeUp, KeyAction::FineVolumeUp},
    {vk::F(12), KeyAction::Mute, KeyAction::Mute},
}};

// Searched before the Ctrl test, so shifts do not matter here: Ctrl+F2 opens the filter just as F2
// does.
constexpr std::array<KeyRow, 3> kSingleKeys{{
    {vk::F(2), KeyAction::OpenFilter},
    {vk::F(3), KeyAction::OpenTrackEditor},
    {vk::F(4), KeyAction::ToggleSize},
}};

constexpr std::array<KeyRow, 20> kCtrlKeys{{
    {'A', KeyAction::AddViewToPlayList}, {'B', KeyAction::SwitchPane},        {'D', KeyAction::EffectOnOff},
    {'E', KeyAction::Centre},            {'F', KeyAction::FilterOnOff},       {'H', KeyAction::ToggleHeight},
    {'I', KeyAction::NextVisual1},       {'J', KeyAction::NextVisual2},       {'K', KeyAction::NextVisual3},
    {'L', KeyAction::ShowLibrary},       {'M', KeyAction::Minimise},          {'N', KeyAction::SwitchArtistMode},
    {'O', KeyAction::StartScreenSaver},  {'P', KeyAction::PowerDown},         {'Q', KeyAction::RestoreOrEndVisual},
    {'R', KeyAction::ToggleSize},        {'S', KeyAction::NextSkin},          {'T', KeyAction::SwitchTimeDisplay},
    {'U', KeyAction::TimeSwitchOnOff},   {'W', KeyAction::NextWidth},
}};

// Ctrl+Shift does not fall back on the Ctrl table: Ctrl+Shift+B has no row here and is left to the
// control, although Ctrl+B switches the pane.
constexpr std::array<KeyRow, 18> kCtrlShiftKeys{{
    {'A', KeyAction::FocusTree},     {'D', KeyAction::FocusTrackList}, {'E', KeyAction::ShowPlayList},
    {'F', KeyAction::PlaySelected},  {'G', KeyAction::Promote},        {'H', KeyAction::Demote},
    {'I', KeyAction::DeleteEntries}, {'J', KeyAction::ClearPlayList},  {'K', KeyAction::RemoveRepeats},
    {'L', KeyAction::SwitchPlayed},  {'M', KeyAction::SavePlayList},   {'N', KeyAction::LoadSaved},
    {'O', KeyAction::AddSaved},      {'P', KeyAction::DeleteSaved},    {'T', KeyAction::RepeatOnOff},
    {'U', KeyAction::FocusPlayList}, {'W', KeyAction::FocusSavedLists}, {'Y', KeyAction::ShuffleOnOff},
}};

const KeyRow* Find(std::span<const KeyRow> table, int key) {
    for (const KeyRow& row : table)
        if (row.key == key)
            return &row;
    return nullptr;
}

// "1" to "9" count 1 to 9 and "0" counts 10; 0 for any other key.
int DigitNumber(int key) {
    if (key == '0')
        return 10;
    return key >= '1' && key <= '9' ? key - '0' : 0;
}

constexpr KeyShifts kKeyShifts = KeyShift::Shift | KeyShift::Alt | KeyShift::Ctrl;

}  // namespace

bool KeyMap::Consume(int& key, KeyAction action) {
    actions_.Act(action);
    key = 0;
    return true;
}

bool KeyMap::TestPlayerKeyDown(int& key, KeyShifts shifts) {
    const int previous = last_key_;
    // Stored before any test, so an unmapped key also breaks the pair: Page Down, A, Enter does
    // not drop the focus.
    last_key_ = key;
    if (previous == vk::Next && key == vk::Return)
        return Consume(key, KeyAction::DropFocus);
    for (const PlayerKeyRow& row : kPlayerKeys) {
        if (row.key == key)
            return Consume(key, shifts.testFlag(KeyShift::Ctrl) ? row.with_ctrl : row.action);
    }
    return false;
}

bool KeyMap::FormKeyDown(int& key, KeyShifts shifts, const KeyLocks& locks) {
    // Runs ahead of the locks, so even a locked key counts as activity.
    actions_.Act(KeyAction::ResetIdleCount);
    // Must precede the hot keys, where F5 means PreviousTrack.
    if (key == vk::F(5) && actions_.SearchPathsShowing())
        return Consume(key, KeyAction::ClearSearchPathsSelection);
    // Exactly Alt, by equality. This and the settings key stand before the locks, so both work
    // while keys are locked; F4 without Alt comes to the single keys below.
    if (key == vk::F(4) && shifts == KeyShifts(KeyShift::Alt))
        return Consume(key, KeyAction::PowerDown);
    if (key == 'Z' && shifts == kKeyShifts)
        return Consume(key, KeyAction::OpenSettings);
    if (!locks.function_keys && TestPlayerKeyDown(key, shifts))
        return true;
    // Locked keys are swallowed, not passed on: the focused control does not get them either.
    if (locks.other_keys) {
        key = 0;
        return true;
    }

    if (key == vk::Escape)
        actions_.Act(KeyAction::Escape);  // left for the control too
    if (key == vk::F(1) && !actions_.ControlFocused())
        return Consume(key, KeyAction::Help);
    if (const KeyRow* row = Find(kSingleKeys, key))
        return Consume(key, row->action);

    if (!shifts.testFlag(KeyShift::Ctrl))
        return false;
    const bool shift = shifts.testFlag(KeyShift::Shift);
    if (const int number = DigitNumber(key)) {
        // Ctrl+3 gives view 3 and Ctrl+Shift+3 view 13; with 0 counting as 10, Ctrl+Shift+0
        // reaches 20.
        actions_.SelectView(shift ? number + 10 : number);
        key = 0;
        return true;
    }
    if (const KeyRow* row = Find(shift ? std::span<const KeyRow>(kCtrlShiftKeys) : std::span<const KeyRow>(kCtrlKeys), key))
        return Consume(key, row->action);
    return false;
}
