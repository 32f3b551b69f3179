#include "library/BusyCursor.h"
#include "library/EventLog.h"
#include "library/TempMessages.h"
#include "library/ui/TempMessagePanel.h"
#include "library/ui/WidgetHelpers.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTimer>

namespace {

// A first main window: the temporary message panel over the place of the
// player display, and the one-second housekeeping tick that counts it down.
class MainWindow : public QMainWindow {
public:
    MainWindow() {
        setObjectName(QStringLiteral("MainForm"));
        setWindowTitle(QStringLiteral("Velorand"));
        resize(800, 600);
        auto* central = new QWidget(this);
        setCentralWidget(central);
        panel_ = new TempMessagePanel(central);
        panel_->setGeometry(10, 10, 400, TempMessagePanel::DesignHeight);
        TheTempMessages().SetView(panel_);
        connect(&housekeeping_, &QTimer::timeout, [] { TempMessageTick(); });
        housekeeping_.start(1000);
    }
    ~MainWindow() override { TheTempMessages().SetView(nullptr); }

private:
    TempMessagePanel* panel_;
    QTimer housekeeping_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BindBusyCursorToApplication();
    InstallEventLogFocusProvider();

    const QString user_files = QCoreApplication::applicationDirPath() + QStringLiteral("/User Files");
    QDir().mkpath(user_files);
    EventLogPath = user_files + QStringLiteral("/EventLog.txt");
    WriteEventLog(QString(150, QLatin1Char('-')), false);
    VersionText = MakeVersionText(QStringLiteral("%1.%2.%3.%4")
                                      .arg(VELORAND_VERSION_MAJOR)
                                      .arg(VELORAND_VERSION_MINOR)
                                      .arg(VELORAND_VERSION_PATCH)
                                      .arg(VELORAND_VERSION_TWEAK));

    const int busy = BeginBusy();
    MainWindow window;
    window.show();
    WriteEventLog(QStringLiteral("Velorand started"));
    EndBusy(busy);
    return app.exec();
}
