#pragma once
// A run fixture for tests that play: a library of given record lines on the fixed drive
// "disk", a run started on a card with a mixer, the power-down, and a bounded wait.
#include "library/RecordFields.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/WindowAccessories.h"
#include "mainwindow/WindowFixtures.h"
#include "mainwindow/display/SkinLedDigit.h"
#include "mainwindow/display/WindowPlayerDisplay.h"

#include <QDeadlineTimer>
#include <QPushButton>

#include <utility>
#include <vector>

class PlayingRunFixture : public RunFixture {
protected:
    // A database of these record lines, all on the fixed drive "disk".
    void WriteLibrary(const QStringList& records) {
        QStringList lines = {"DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t"};
        lines += records;
        WriteUserFile("Velorand.db", (lines.join("\r\n") + "\r\n").toUtf8());
    }
    // A track of artist "Ana"; fields replaces some of TrackLine's.
    static QString Track(const QString& title, const QString& key, const QString& path,
                         const std::vector<std::pair<int, QString>>& fields = {}) {
        QString line = TrackLine(title, key, path, QString(32, '1'), "disk");
        for (const auto& [n, value] : fields)
            line = ReplaceField(line, value, n);
        return line;
    }
    std::unique_ptr<ProgramRun> StartPlayingRun() {
        auto run = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> {
            return std::make_unique<FakeSoundMixer>(
                std::vector<FakeSoundMixer::FakeMixer>{Card({50000, 50000}, {20000, 10000})});
        });
        EXPECT_FALSE(run->Start().has_value());
        return run;
    }
    static void PowerDown(ProgramRun& run) {
        run.PowerBtnClick();
        Ticks(run, 5);
        ASSERT_EQ(run.Life().Stage(), RunStage::Ended);
    }
    // The play time the digit controls hold, "-mm:ss" while counting down.
    static QString Digits(WindowPlayerDisplay& display) {
        const auto d = [&](TimeDigit which) { return display.TimeDigitControl(which)->Value(); };
        return QString("%1%2%3:%4%5")
            .arg(display.TimeDigitControl(MinusLED)->isEnabled() ? "-" : "")
            .arg(d(mmhLED))
            .arg(d(mmlLED))
            .arg(d(sshLED))
            .arg(d(sslLED));
    }
    // Waits, with a bound, for the condition while the run's events are delivered.
    template <typename F>
    static bool WaitFor(F condition, int ms = 10000) {
        const QDeadlineTimer deadline(ms);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return condition();
    }
    // Loads the counting VIS test plug-in from its button, with its panel shown, and waits
    // with a bound until it runs.
    static bool LoadCountingVis(WindowAccessories& accessories) {
        accessories.ChooseFile = [](const QString&, const QString&, const QString&) {
            return QStringLiteral(VELORAND_TEST_PLUGINS "/VISCount.so");
        };
        for (int turn = 0; turn < 6 && accessories.Slots().Shown(0)->objectName() != "VISPnl"; ++turn)
            accessories.Slots().SelectNextVisual(0);
        accessories.LoadVISPluginBtn()->click();
        return WaitFor([&] { return accessories.VISPlugin().Running(); });
    }
};
