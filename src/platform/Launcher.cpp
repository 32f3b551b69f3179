/*
 * Hands program starts, documents and web addresses to Qt's process and desktop services, or just
 * records them in the fake. Callers reach either one through CurrentLauncher, which reads a plain
 * unlocked pointer on each call, so a replacement takes effect from the next call.
 */
#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {

// Not owned; null selects the built-in launcher.
Launcher* installed_launcher = nullptr;

}  // namespace

Launcher::~Launcher() = default;

bool SystemLauncher::Start(const QString& program, const QStringList& arguments, const QString& workingFolder,
                           bool hidden) {
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    if (hidden) {
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    // The member overload uses the settings made above; the child outlives this local QProcess.
    return process.startDetached();
}

bool SystemLauncher::OpenDocument(const QString& path) {
    if (path.isEmpty())
        return false;
    // fromLocalFile keeps a '#' in a file name as part of the path, not the start of a fragment.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool SystemLauncher::OpenWebPage(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An address without a scheme, such as "example.org", is refused too.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool FakeLauncher::Start(const QString& program, const QStringList& arguments, const QString& workingFolder,
                         bool hidden) {
    // Recorded even when start_result is false.
    starts.append({program, arguments, workingFolder, hidden});
    return start_result;
}

bool FakeLauncher::OpenDocument(const QString& path) {
    opened_documents.append(path);
    return open_result;
}

bool FakeLauncher::OpenWebPage(const QString& address) {
    opened_pages.append(address);
    return open_result;
}

Launcher& CurrentLauncher() {
    static SystemLauncher system_launcher;
    return installed_launcher != nullptr ? *installed_launcher : system_launcher;
}

void SetCurrentLauncher(Launcher* launcher) { installed_launcher = launcher; }
