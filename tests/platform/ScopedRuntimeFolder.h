#pragma once
// Points the runtime folder into a scratch folder for one test, so tests never meet each
// other's (or a running program's) mutexes and windows.
#include "platform/RuntimeFolder.h"
#include "support/ScratchDir.h"

class ScopedRuntimeFolder {
public:
    // The folder exists once this is made.
    ScopedRuntimeFolder() {
        SetRuntimeFolderOverride(scratch_.file("run"));
        path_ = RuntimeFolder();
    }
    ~ScopedRuntimeFolder() { SetRuntimeFolderOverride(QString()); }
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

    const QString& path() const { return path_; }

private:
    ScratchDir scratch_;
    QString path_;
};
