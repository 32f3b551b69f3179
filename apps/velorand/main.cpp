#include "library/DialogUsers.h"
#include "library/EventLog.h"
#include "library/ui/MyMessageDialog.h"
#include "library/ui/TModalTextEdit.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/MainFormHost.h"
#include "mainwindow/ProgramLife.h"
#include "mainwindow/RunFolders.h"
#include "mainwindow/SingleInstance.h"
#include "mainwindow/TMainForm.h"
#include "platform/DriveTable.h"
#include "platform/Launcher.h"
#include "platform/RegistryValues.h"
#include "platform/SystemParameters.h"

#include <QLabel>
#include <QSysInfo>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
    VelorandApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    // Single instance: a second start ends here, silently.
    std::optional<InstanceLocks> instance;
    try {
        instance = ClaimSingleInstance(QCoreApplication::applicationFilePath(), arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velorand: %s\n", error.what());
        return 1;
    }
    if (!instance)
        return 0;

    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velorand"));
    BindBusyCursorToApplication();
    InstallEventLogFocusProvider();
    VersionText = MakeVersionText(QStringLiteral("%1.%2.%3.%4")
                                      .arg(VELORAND_VERSION_MAJOR)
                                      .arg(VELORAND_VERSION_MINOR)
                                      .arg(VELORAND_VERSION_PATCH)
                                      .arg(VELORAND_VERSION_TWEAK));

    // The run's own messages (no slot of DialogUsers), shown over the main window once it exists.
    DialogUsers no_slots;
    MyMessageDialog dialog(no_slots);
    RegistryValues registry(RegistryValues::DefaultPath());
    MainFormHost host;
    ProgramLife life(host, dialog, registry, CurrentSystemParameters(), CurrentLauncher());

    const ProgramEnvironment environment{QCoreApplication::applicationDirPath(), QSysInfo::machineHostName(),
                                         DesktopFolderOfUser(), arguments};
    if (!life.PrepareFolders(environment))
        return 1;

    auto splash = std::make_unique<QLabel>(QStringLiteral("Velorand"));
    splash->setObjectName(QStringLiteral("SplashForm"));
    splash->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    splash->setAlignment(Qt::AlignCenter);
    splash->resize(320, 120);
    WriteEventLog(QStringLiteral("SplashForm Created"));
    splash->show();
    splash->repaint();

    WriteEventLog(QStringLiteral("Creating MainForm"));
    TMainForm window(ProgramFolder, nullptr,
                     ChooseUserFolder(ProgramFolder, environment.host_name, CurrentDriveTable()));
    host.Attach(window, life);
    app.SetMainWindow(&window);
    life.FormCreate();
    if (life.Stage() == RunStage::Ended)
        return 1;
    WriteEventLog(QStringLiteral("MainForm Created"));
    splash.reset();
    window.show();
    window.repaint();

    auto* caption_editor = new TModalTextEdit(&window);
    caption_editor->setObjectName(QStringLiteral("ModalTextEditForm"));
    WriteEventLog(QStringLiteral("ModalTextEditForm Created"));

    life.ProgramInit();
    if (life.Stage() == RunStage::Ended)
        return 0;
    return app.exec();
}
