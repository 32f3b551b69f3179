#include "platform/IniFile.h"
#include "support/ScratchDir.h"

#include <QDeadlineTimer>
#include <QDir>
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
        if (::link(VELORAND_BINARY, QFile::encodeName(path).constData()) != 0) {
            EXPECT_TRUE(QFile::copy(VELORAND_BINARY, path));
        }
        return path;
    }
    void Start(QProcess& process, const QString& program) {
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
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

    // A copy under another name waits for no screen-saver mutex: "Velorand" ends it at once.
    Start(second_, PlaceProgram("velorand-copy"));
    ASSERT_TRUE(second_.waitForFinished(15000)) << "the second start still runs";
    EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second_.exitCode(), 0);
    EXPECT_EQ(first_.state(), QProcess::Running) << "the first run is not touched";
    EXPECT_EQ(LogLines().filter(QString(150, '-')).size(), 1) << "the second start wrote nothing";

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
}

}  // namespace
