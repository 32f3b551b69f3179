#pragma once
// The main window's keyboard map: the player's hot keys (TestPlayerKeyDown, which every
// secondary window hands its unused keys to) and the main window's key handler
// (FormKeyDown) with its ordered steps and its Ctrl and Ctrl+Shift tables. Keys are virtual
// keys (VirtualKeys.h); what a key does is asked of KeyActions. Widget-free; user-interface
// thread only.
#include "mainwindow/keys/VirtualKeys.h"

// The two lock-down flags the map reads: function keys locked, the other keys locked.
struct KeyLocks {
    bool function_keys = false;
    bool other_keys = false;
};

enum class KeyAction {
    // The player's hot keys.
    PreviousTrack, StopPlay, Pause, Play, NextTrack, VolumeDown, VolumeUp, FineVolumeDown, FineVolumeUp, Mute,
    // Page Down then Enter: no control keeps the focus.
    DropFocus,
    // The steps before the tables.
    ResetIdleCount, ClearSearchPathsSelection, PowerDown, OpenSettings,
    // Single keys.
    Escape, Help, OpenFilter, OpenTrackEditor, ToggleSize,
    // Ctrl.
    AddViewToPlayList, SwitchPane, EffectOnOff, Centre, FilterOnOff, ToggleHeight, NextVisual1, NextVisual2,
    NextVisual3, ShowLibrary, Minimise, SwitchArtistMode, StartScreenSaver, RestoreOrEndVisual, NextSkin,
    SwitchTimeDisplay, TimeSwitchOnOff, NextWidth,
    // Ctrl+Shift.
    FocusTree, FocusTrackList, ShowPlayList, PlaySelected, Promote, Demote, DeleteEntries, ClearPlayList,
    RemoveRepeats, SwitchPlayed, SavePlayList, LoadSaved, AddSaved, DeleteSaved, RepeatOnOff, FocusPlayList,
    FocusSavedLists, ShuffleOnOff,
};

// What the keys act on. The run's key wiring answers every method.
class KeyActions {
public:
    virtual void Act(KeyAction action) = 0;
    // Ctrl+digit: view 1 to 20.
    virtual void SelectView(int view) = 0;
    // The search paths window is showing (F5 then belongs to its folder tree).
    virtual bool SearchPathsShowing() const = 0;
    // A control of the main window has the keyboard focus (F1 is then its own help).
    virtual bool ControlFocused() const = 0;

protected:
    ~KeyActions() = default;
};

class KeyMap {
public:
    // actions must outlive the map.
    explicit KeyMap(KeyActions& actions) : actions_(actions) {}

    // The player's hot keys F5 to F12 and Pause, and Enter right after Page Down (which
    // would open the item the Page Down went to): true when the key was consumed; key is
    // then 0. The key is remembered.
    bool TestPlayerKeyDown(int& key, KeyShifts shifts);
    // The main window's key handler; also the entry of the remote input and the screen
    // saver. True when the key was consumed (key is then 0); otherwise the control with
    // the focus gets it.
    bool FormKeyDown(int& key, KeyShifts shifts, const KeyLocks& locks);

    int LastKey() const { return last_key_; }

private:
    bool Consume(int& key, KeyAction action);

    KeyActions& actions_;
    int last_key_ = 0;
};
