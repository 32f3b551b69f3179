// Times a full settings save into "Velorand.ini": once into a new file, then over the
// file it wrote with a few values changed, as a power-down after a run does.
#include "platform/IniFile.h"
#include "player/MainSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Rounds = 20;

double SaveMs(const QString& path, const MainSettings& settings) {
    QElapsedTimer timer;
    timer.start();
    IniFile ini(path);
    SaveMainSettings(ini, settings);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Velorand.ini"));

    MainSettings settings;
    settings.Accessories.Accessory = {QStringLiteral("SpectrumPnl"), QStringLiteral("ClockPnl"),
                                      QStringLiteral("MasterEqPnl")};
    double fresh_ms = 0;
    double again_ms = 0;
    for (int round = 0; round < Rounds; ++round) {
        QFile::remove(path);
        fresh_ms += SaveMs(path, settings);
        settings.MainForm.NormalLeft = round;
        settings.Buttons.RepeatOn = round % 2 == 0;
        settings.OfflineTracks.DriveList = QString::number(round);
        again_ms += SaveMs(path, settings);
    }
    std::printf("settings: a full save into a new Velorand.ini in %.2f ms (target < 20 ms)\n", fresh_ms / Rounds);
    std::printf("settings: a full save over the saved Velorand.ini in %.2f ms (target < 20 ms)\n", again_ms / Rounds);
    return 0;
}
