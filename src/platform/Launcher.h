#pragma once
// Starting other programs and opening documents, never through a shell command line:
// the program gets its arguments as a vector, so no text can change what runs.
#include <QList>
#include <QString>
#include <QStringList>

class Launcher {
public:
    virtual ~Launcher();

    // Starts program (a path, or a name looked up on PATH) with arguments, detached: it
    // outlives this process and is never waited for. workingFolder empty means the current
    // folder. hidden: the program gets no terminal streams (they go to the null device);
    // otherwise it shares this process's standard streams. Returns false when the program
    // could not be started (missing, not executable, working folder missing).
    // User-interface thread; does not throw.
    virtual bool Start(const QString& program, const QStringList& arguments, const QString& workingFolder,
                       bool hidden) = 0;

    // Opens a file or folder with the desktop's handler for it. Returns false when the
    // desktop reports that it could not. User-interface thread; does not throw.
    virtual bool OpenDocument(const QString& path) = 0;

    // Opens a web address (already checked to be http or https) in the desktop's browser.
    // Returns false when the desktop reports that it could not. User-interface thread.
    virtual bool OpenWebPage(const QString& address) = 0;
};

class SystemLauncher : public Launcher {
public:
    bool Start(const QString& program, const QStringList& arguments, const QString& workingFolder,
               bool hidden) override;
    bool OpenDocument(const QString& path) override;
    bool OpenWebPage(const QString& address) override;
};

// Records every call and starts nothing; results are what the test sets.
class FakeLauncher : public Launcher {
public:
    struct StartCall {
        QString program;
        QStringList arguments;
        QString working_folder;
        bool hidden = false;
        bool operator==(const StartCall&) const = default;
    };

    bool Start(const QString& program, const QStringList& arguments, const QString& workingFolder,
               bool hidden) override;
    bool OpenDocument(const QString& path) override;
    bool OpenWebPage(const QString& address) override;

    QList<StartCall> starts;
    QStringList opened_documents;
    QStringList opened_pages;
    bool start_result = true;
    bool open_result = true;
};

// The process-wide launcher: a SystemLauncher unless a test installed another.
// SetCurrentLauncher(nullptr) restores it. The caller keeps ownership and keeps the
// launcher alive while it is installed. User-interface thread.
Launcher& CurrentLauncher();
void SetCurrentLauncher(Launcher* launcher);
