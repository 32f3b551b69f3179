#pragma once
// The marker files in the user folder by which another program stops the player: a "Stop"
// becomes "Stopped" and powers the program down; "Started" is what a leftover marker
// becomes at start, deleted once the program runs. "Startup.bat" is run at start.
// Existence is tested with FileAvailable, so a folder on no known drive has no markers.
// User-interface thread; nothing here throws.
#include <QString>

class Launcher;

inline constexpr char StopMarkerName[] = "Stop";
inline constexpr char StoppedMarkerName[] = "Stopped";
inline constexpr char StartedMarkerName[] = "Started";
inline constexpr char StartupBatchName[] = "Startup.bat";

// At start: with both "Stop" and "Stopped", "Stop" is deleted; a remaining "Stop" and a
// "Stopped" get the name "Started". A "Stopped" that cannot be renamed (a "Started" is
// there) stays; a "Stop" that cannot be renamed is deleted, so it cannot power the run down.
void HandleMarkerFilesAtStart(const QString& user_folder);

// Once a second: a "Started" is deleted; a "Stop" gets the name "Stopped" (deleted when
// that fails, so it acts once) and the result is true: press the power button.
bool CheckMarkerFiles(const QString& user_folder);

// Runs "Startup.bat" of the user folder when it is there, hidden, with the user folder as
// working folder, without waiting for it. The file is a script of this system's shell
// ("/bin/sh" with the file as its one argument). True when it was started.
bool RunStartupBatch(const QString& user_folder, Launcher& launcher);
