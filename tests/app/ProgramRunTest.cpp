#include "platform/IniFile.h"
#include "support/ScratchDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The program in a fresh program folder of its own (its folder is the program folder), with
// its runtime and configuration folders in the scratch folder too, offscreen, on the null
// sound device.
class ProgramRunTest : public ::testing::Test {
protected:
    ProgramRunTest() {
        QDir().mkpath(scratch_.file("program"));
        // The program folder holds the data files that ship beside the program.
        for (const QString& name : QDir(VELORAND_DATA).entryList(QDir::Files))
            QFile::copy(QString(VELORAND_DATA) + "/" + name, scratch_.file("program/" + name));
        QDir().mkpath(scratch_.file("run"));
        QFile::setPermissions(scratch_.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("QT_QPA_PLATFORM", "offscreen");
        environment_.insert("VELORAND_AUDIO", "null");
        environment_.insert("XDG_RUNTIME_DIR", scratch_.file("run"));
        environment_.insert("XDG_CONFIG_HOME", scratch_.file("config"));
        environment_.insert("HOME", scratch_.file("home"));
    }
    ~ProgramRunTest() override {
        for (QProcess* process : {&first_, &second_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // A copy of the built program under name in the program folder (a hard link when the
    // file system allows).
    QString PlaceProgram(const QString& name) {
        const QString path = scratch_.file("program/" + name);
        if (QFile::exists(path))
            return path;
        if (::link(VELORAND_BINARY, QFile::encodeName(path).constData()) != 0) {
            EXPECT_TRUE(QFile::copy(VELORAND_BINARY, path));
        }
        return path;
    }
    // The standard error is kept for the test to read.
    void Start(QProcess& process, const QString& program) { Start(process, program, environment_); }
    void Start(QProcess& process, const QString& program, const QProcessEnvironment& environment) {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
    }
    // What the process printed on its standard error, without the one note of the test
    // platform (offscreen) that a desktop does not print.
    static QByteArray TerminalText(QProcess& process) {
        QByteArray text = process.readAllStandardError();
        text.replace("This plugin does not support propagateSizeHints()\n", "");
        return text;
    }
    QString UserFile(const QString& name) const { return scratch_.file("program/User Files/" + name); }
    QStringList LogLines() const {
        QFile log(UserFile("EventLog.txt"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split("\r\n");
    }
    bool Logged(const QString& end) const {
        for (const QString& line : LogLines()) {
            if (line.endsWith(end))
                return true;
        }
        return false;
    }
    // Waits, bounded, until the log holds a line ending in end or the process ends.
    bool WaitForLog(QProcess& process, const QString& end, int timeout_ms) {
        const QDeadlineTimer deadline(timeout_ms);
        while (!Logged(end)) {
            if (process.state() == QProcess::NotRunning || deadline.hasExpired())
                return Logged(end);
            process.waitForFinished(50);
        }
        return true;
    }

    ScratchDir scratch_;
    QProcessEnvironment environment_;
    QProcess first_;
    QProcess second_;
};

TEST_F(ProgramRunTest, AStopMarkerEndsARunCleanlyAndASecondStartEndsAtOnce) {
    Start(first_, PlaceProgram("velorand"));
    ASSERT_TRUE(WaitForLog(first_, "Velorand started", 60000)) << LogLines().join('\n').toStdString();

    // A second start ends at once, leaving the first alone: from the same program file, from a
    // copy under another name, and from another session (its own runtime folder) on the same data.
    QDir().mkpath(scratch_.file("run2"));
    QFile::setPermissions(scratch_.file("run2"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        const char* name;
        const char* program;
        const char* runtime;
    } seconds[] = {
        {"the same program file", "velorand", "run"},
        {"a copy under another name", "velorand-copy", "run"},
        {"another session's runtime folder", "velorand", "run2"},
    };
    for (const auto& c : seconds) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = environment_;
        environment.insert("XDG_RUNTIME_DIR", scratch_.file(c.runtime));
        QElapsedTimer clock;
        clock.start();
        Start(second_, PlaceProgram(c.program), environment);
        ASSERT_TRUE(second_.waitForFinished(15000)) << "the second start still runs";
        // A wait for the screen-saver mutex alone would take 10 s.
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second_.exitCode(), 0);
        EXPECT_EQ(TerminalText(second_), "");
        EXPECT_EQ(first_.state(), QProcess::Running) << "the first run is not touched";
        EXPECT_EQ(LogLines().filter(QString(150, '-')).size(), 1) << "the second start wrote nothing";
    }

    ASSERT_TRUE(WaitForLog(first_, "Current Wave Out device = -1: No sound device", 60000));
    ASSERT_TRUE(WaitForLog(first_, "No mixers found", 60000)) << "the null device has no mixer";
    QFile stop(UserFile("Stop"));
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    ASSERT_TRUE(first_.waitForFinished(30000)) << "the run did not end by itself";
    EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first_.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(UserFile("Stopped")));
    EXPECT_FALSE(QFile::exists(UserFile("Stop")));

    const IniFile ini(UserFile("Velorand.ini"));
    EXPECT_EQ(ini.ReadString("Program", "ShutDownOk", "<missing>"), "1");
    const QString version = ini.ReadString("Program", "Version", QString());
    EXPECT_FALSE(version.isEmpty());
    const QStringList log = LogLines();
    ASSERT_GE(log.size(), 4);
    EXPECT_TRUE(log[log.size() - 4].endsWith(" Freeing resources")) << log[log.size() - 4].toStdString();
    EXPECT_TRUE(log[log.size() - 3].endsWith(" Velorand ended")) << log[log.size() - 3].toStdString();
    EXPECT_TRUE(log[log.size() - 3].contains(" " + version + " ")) << "the version in every header line";
    EXPECT_EQ(log[log.size() - 2], "") << "a plain empty line";
    EXPECT_EQ(log[log.size() - 1], "") << "after the last line end";
    EXPECT_EQ(TerminalText(first_), "") << "a normal run prints nothing on the terminal";
}

TEST_F(ProgramRunTest, WithoutAPlayableSoundCardTheRunEndsWithAFailureStatus) {
    // The sound library's own devices, with a configuration that defines none.
    environment_.remove("VELORAND_AUDIO");
    QFile config(scratch_.file("alsa.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.close();
    environment_.insert("ALSA_CONFIG_PATH", config.fileName());
    Start(first_, PlaceProgram("velorand"));
    ASSERT_TRUE(WaitForLog(first_, "No valid sound card found", 60000)) << LogLines().join('\n').toStdString();
    // The message waits for its OK; a termination signal closes it.
    first_.terminate();
    ASSERT_TRUE(first_.waitForFinished(30000)) << "the run did not end";
    EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first_.exitCode(), 1) << "a fault ended the run";
    EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Program", "ShutDownOk", ""), "1");
    EXPECT_TRUE(Logged(" Velorand ended"));
    EXPECT_EQ(TerminalText(first_), "") << "the sound library's complaints are not printed";
    EXPECT_FALSE(LogLines().filter(" ALSA lib ").isEmpty()) << "they are logged";
}

}  // namespace
