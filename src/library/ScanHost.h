#pragma once
// What the music scan needs from around it, as two interfaces, so that it runs
// in tests without a window, real drives or real music files.
#include "library/audioinfo/MyMpegInfo.h"

#include <QString>
#include <QStringList>

// The search window's side: progress and the stop request. User-interface thread.
class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    // Processes pending window messages, then tells whether the user stopped the search.
    virtual bool ScanAborted() = 0;
    // Whether Escape was pressed during the scan (ends the wait for a drive).
    virtual bool EscapePressed() = 0;
    // Waits about ms milliseconds while processing window messages.
    virtual void WaitProcessingMessages(int ms) = 0;
    // A wait for a drive ended without Escape: the folder tree is repainted.
    virtual void DriveWaitEnded() = 0;
    // The status line shows "Processing : " and the path, shortened to fit.
    virtual void ShowProcessing(const QString& path) = 0;
};

// Volumes, file facts and genres. The program's implementation forwards to the
// library's functions of these names; tests count or fake them.
class ScanServices {
public:
    virtual ~ScanServices() = default;
    // Volume name of the drive at a mount point; "NR" when it cannot be read.
    virtual QString GetVolumeName(const QString& mount_point) = 0;
    // Drive type of the drive at a mount point as decimal text ("3" fixed).
    virtual QString MyGetDriveType(const QString& mount_point) = 0;
    // Brings the records' online state and paths up to date; true on a change.
    virtual bool UpdateDBVolumeStatus() = 0;
    // Audio values, tag values and file facts; false when the file is no music.
    virtual bool ReadFileInfo(const QString& path, TMyMpegInfo& info) = 0;
    // The files ReadFileInfo is about to be asked for, in that order, so that they
    // can be opened ahead; an empty list ends that.
    virtual void ReadFilesAhead(const QStringList& paths) = 0;
    // The 32 category characters of a genre name (record field 12).
    virtual QString MapID3ToVLGenre(const QString& genre) = 0;
};
