#pragma once
// The fixture of the tests that go through the run's one owner: a scratch program folder
// with its "User Files" on the fixed drive "disk", the null sound device, and a real
// ProgramRun made on them; the globals a run sets are cleared after each test.
#include "library/EventLog.h"
#include "library/LibraryFilter.h"
#include "library/TempMessages.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/ProgramRun.h"
#include "mainwindow/RunFolders.h"
#include "support/FakeDriveTable.h"
#include "platform/Launcher.h"
#include "platform/RuntimeFolder.h"
#include "platform/SystemParameters.h"
#include "support/ScratchDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

class RunFixture : public ::testing::Test {
protected:
    RunFixture() {
        drives_.Add("/", DriveType::Fixed, "disk");
        program_ = scratch_.file("Velorand");
        QDir().mkpath(program_ + "/User Files");
        // The program folder holds the icons a start needs.
        for (const char* name : {"ListIcons1.bmp", "StateIcons1.bmp"})
            QFile::copy(QString(VELORAND_DATA) + "/" + name, program_ + "/" + name);
        // The run's windows and locks in a folder of the test's own, so runs in parallel
        // processes never meet.
        SetRuntimeFolderOverride(scratch_.file("runtime"));
        audio_before_ = qgetenv("VELORAND_AUDIO");
        qputenv("VELORAND_AUDIO", "null");
    }
    ~RunFixture() override {
        if (audio_before_.isNull())
            qunsetenv("VELORAND_AUDIO");
        else
            qputenv("VELORAND_AUDIO", audio_before_);
        SetRuntimeFolderOverride(QString());
        EventLogPath.clear();
        VersionText.clear();
        UserFolder.clear();
        ProgramFolder.clear();
        LibraryFilter.FilterOn = false;
        ErrorCount = 0;
        ClearTempMessage();
    }

    QString UserFile(const QString& name) const { return program_ + "/User Files/" + name; }
    void WriteUserFile(const QString& name, const QByteArray& bytes) const {
        QFile file(UserFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray ReadUserFile(const QString& name) const {
        QFile file(UserFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A run on the fixture's folders (not started) with those command-line arguments;
    // mixer_maker gives the card's mixer.
    std::unique_ptr<ProgramRun> MakeRun(ProgramRun::MixerMaker mixer_maker, const QStringList& arguments = {}) {
        const ProgramEnvironment environment{program_, "studio", scratch_.file("Desktop"), arguments, "1.0.0.1"};
        return std::make_unique<ProgramRun>(environment, system_, launcher_, scratch_.file("registry.json"),
                                            std::move(mixer_maker));
    }
    // Player-timer ticks, each followed by the events it queued, until the run ends.
    static void Ticks(ProgramRun& run, int n) {
        for (int i = 0; i < n && run.Life().Stage() != RunStage::Ended; ++i) {
            run.Player()->Session().Timers.HiTimerTimer();
            QCoreApplication::processEvents();
        }
    }
    // A started run on a card without a mixer.
    std::unique_ptr<ProgramRun> StartedRun() {
        auto run = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
        EXPECT_FALSE(run->Start().has_value());
        return run;
    }
    // The power button, then the ticks that carry the power-down out.
    static void PowerDown(ProgramRun& run) {
        run.PowerBtnClick();
        Ticks(run, 5);
    }

    ScratchDir scratch_;
    FakeDriveTable drives_;
    ScopedDriveTable scoped_drives_{drives_};
    SystemParameters system_;
    FakeLauncher launcher_;
    QString program_;
    QByteArray audio_before_;
};
