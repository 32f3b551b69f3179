#include "library/BusyCursor.h"
#include "library/EventLog.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/TMainForm.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BindBusyCursorToApplication();
    InstallEventLogFocusProvider();

    const QString program_folder = QCoreApplication::applicationDirPath();
    const QString user_files = program_folder + QStringLiteral("/User Files");
    QDir().mkpath(user_files);
    EventLogPath = user_files + QStringLiteral("/EventLog.txt");
    WriteEventLog(QString(150, QLatin1Char('-')), false);
    VersionText = MakeVersionText(QStringLiteral("%1.%2.%3.%4")
                                      .arg(VELORAND_VERSION_MAJOR)
                                      .arg(VELORAND_VERSION_MINOR)
                                      .arg(VELORAND_VERSION_PATCH)
                                      .arg(VELORAND_VERSION_TWEAK));

    const int busy = BeginBusy();
    TMainForm window(program_folder);
    window.show();
    window.OpenDatabase();
    WriteEventLog(QStringLiteral("Velorand started"));
    EndBusy(busy);
    return app.exec();
}
