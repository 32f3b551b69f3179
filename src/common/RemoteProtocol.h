#pragma once
// The commands the remote control and the main program exchange as window messages
// (WM_COMMAND, the number in wParam) and the windows they address.
#include <QtGlobal>

namespace remote {

// The window the remote posts to, and the one the main program finds the remote by.
inline constexpr char kMainClass[] = "TApplication";
inline constexpr char kMainTitle[] = "Velorand";
inline constexpr char kMainFormClass[] = "TMainForm";
inline constexpr char kRemoteClass[] = "TForm1";
inline constexpr char kRemoteTitle[] = "VelRemote";
// The remote's single-instance mutex and its settings file.
inline constexpr char kRemoteMutex[] = "VelRemote";
inline constexpr char kRemoteIni[] = "VelRemote.ini";
// The command file in the main program's folder.
inline constexpr char kCommandFile[] = "CmdList";

// lParam of a command that any program hands the remote to pass on unchanged.
inline constexpr qint32 kRelayCode = 37304;
// lParam of the main program's volume report to the remote (wParam: percent).
inline constexpr qint32 kVolumeReportCode = 37305;

// The Windows virtual-key code of F1; F2 to F12 follow it.
inline constexpr int kVirtualKeyF1 = 0x70;

// Every WM_COMMAND in this range reaches the main program's remote handling.
inline constexpr quint32 kFirstTaken = 41000;
inline constexpr quint32 kLastTaken = 41400;

enum Command : quint32 {
    Power = 41001,
    Previous = 41005,
    Stop = 41006,
    Pause = 41007,
    Play = 41008,
    Next = 41009,
    VolumeDown = 41010,
    VolumeUp = 41011,
    Mute = 41012,
    SeekBack = 41020,
    SeekOn = 41021,
    FocusNext = 41030,
    ShowHide = 41031,
    EffectPlugin = 41032,
    LoadNumbered = 41040,
    Register = 41060,
    Unregister = 41061,
    RepeatOff = 41080,
    RepeatOn = 41081,
    ShuffleOff = 41082,
    ShuffleOn = 41083,
    Digit0 = 41100,
    Digit9 = 41109,
    Volume0 = 41200,
    Volume100 = 41300,
    MusicSearch = 41301,
};

}  // namespace remote
