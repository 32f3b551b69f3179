/*
 * Starts the desktop program: it claims the single instance first, then sets up the
 * application-wide parts, and last builds and starts a ProgramRun. The event loop is entered only
 * if Start gives no exit code. The claim is a local of main declared before the run, so it is
 * released after the run is destroyed.
 */
#include "cdcopy/CDCopyWindow.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/ProgramRun.h"
#include "mainwindow/RunFolders.h"
#include "mainwindow/SingleInstance.h"
#include "platform/DriveTable.h"
#include "platform/Launcher.h"
#include "platform/RegistryValues.h"
#include "platform/SystemParameters.h"

#include <QDir>
#include <QSysInfo>

#include <cstdio>
#include <exception>
#include <optional>

int main(int argc, char** argv) {
    VelorandApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    // Single instance: a second start, or a second run on the same user folder, ends here, silently.
    std::optional<InstanceLocks> instance;
    try {
        const QString user_folder = ChooseUserFolder(QDir::cleanPath(QCoreApplication::applicationDirPath()),
                                                     QSysInfo::machineHostName(), CurrentDriveTable());
        instance = ClaimSingleInstance(QCoreApplication::applicationFilePath(), arguments, user_folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velorand: %s\n", error.what());
        return 1;
    }
    // No value is the normal end of a second start, hence exit code 0; an exception above gives 1.
    if (!instance)
        return 0;
    // A claim can succeed without the folder's lock; the reason is then filled in, and the program
    // warns and goes on.
    if (!instance->unlocked_reason.isEmpty())
        std::fprintf(stderr, "velorand: running without the user folder's lock: %s\n",
                     qPrintable(instance->unlocked_reason));

    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velorand"));
    BindBusyCursorToApplication();
    InstallEventLogFocusProvider();

    const ProgramEnvironment environment{QCoreApplication::applicationDirPath(), QSysInfo::machineHostName(),
                                         DesktopFolderOfUser(), arguments,
                                         QStringLiteral("%1.%2.%3.%4")
                                             .arg(VELORAND_VERSION_MAJOR)
                                             .arg(VELORAND_VERSION_MINOR)
                                             .arg(VELORAND_VERSION_PATCH)
                                             .arg(VELORAND_VERSION_TWEAK)};
    ProgramRun run(environment, CurrentSystemParameters(), CurrentLauncher(), RegistryValues::DefaultPath());
    run.SetCDCopyMaker(CDCopyWindowMaker());
    // The test is on the optional, not on the number, so an exit code of 0 also ends the program
    // here.
    if (const std::optional<int> ended = run.Start())
        return *ended;
    return app.exec();
}
