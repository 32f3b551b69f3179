#pragma once
#include "ShippedGenres.h"
#include "library/EventLog.h"
#include "support/FakeDriveTable.h"
#include "support/ScratchDir.h"

#include <QString>

namespace fixtures {

// A scratch folder on a fixed drive, the shipped genres and an event log of its own.
struct FileScene {
    ScratchDir dir;
    FakeDriveTable drives;
    ScopedDriveTable scoped{drives};
    ShippedGenres genres;
    QString saved_log_path = EventLogPath;

    FileScene() {
        drives.Add(dir.path(), DriveType::Fixed);
        EventLogPath = dir.file("EventLog.txt");
    }
    ~FileScene() { EventLogPath = saved_log_path; }
    QString Log() const { return QString::fromUtf8(dir.read("EventLog.txt")); }
};

} // namespace fixtures
