#pragma once
// Setting a file's date and time stamp, as the tag writer keeps a file's date and
// the player stamps cached copies.
#include <QString>
#include <QtGlobal>

// Sets the file's modification time to the packed local date-time (PackFileDateTime
// of platform/Clock.h); its access time stays. Returns 0 on success, 1 when the file
// cannot be opened for writing (missing, a folder, no permission), else the
// system's error code (errno). The file is closed in every case. Never throws.
int SetFileAge(const QString& path, quint32 packed_date_time);
