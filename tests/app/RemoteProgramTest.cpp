// The real velorand and the real VelRemote talking to each other: by window messages in
// one runtime folder, and by the command file when the remote cannot see the program.
#include "common/RemoteProtocol.h"
#include "platform/IniFile.h"
#include "platform/RuntimeFolder.h"
#include "platform/WindowMessages.h"
#include "support/ScratchDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// One minute in milliseconds, the longest wait for a window to appear and for velorand to exit.
// The waits return as soon as their condition holds, so a quick run does not take longer because
// of it.
constexpr int kStartMs = 60000;

// Both programs run as child processes out of one scratch program folder, while the test process
// takes part through observer_, a message window that can stand in the remote's place.
// XDG_RUNTIME_DIR decides which windows a child can see, and the runtime folder override decides
// the same for the test process, so the two must agree whenever the test looks for a window.
class RemoteProgramTest : public ::testing::Test {
protected:
    RemoteProgramTest() {
        const QString program = scratch_.file("program");
        QDir().mkpath(program + "/User Files");
        for (const QString& name : QDir(VELORAND_DATA).entryList(QDir::Files))
            QFile::copy(QString(VELORAND_DATA) + "/" + name, program + "/" + name);
        // Both programs go into the same folder because they share files there: the remote's
        // "VelRemote.ini" and "CmdList" are looked for beside the programs. A hard link fails
        // across file systems, and then the program is copied.
        for (const auto& [from, name] : {std::pair{VELORAND_BINARY, "velorand"}, std::pair{VELREMOTE_BINARY, "VelRemote"}}) {
            const QString to = program + "/" + name;
            if (::link(from, QFile::encodeName(to).constData()) != 0) {
                EXPECT_TRUE(QFile::copy(from, to));
            }
        }
        // Two runtime folders, so that one test can start the remote where it does not find
        // velorand's window. Each is open to its owner alone, as the XDG specification demands of
        // a runtime folder.
        for (const char* run : {"run", "run-elsewhere"}) {
            QDir().mkpath(scratch_.file(run));
            QFile::setPermissions(scratch_.file(run), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // From here on this process looks for windows in the folder that a child started with the
        // default "run" uses.
        SetRuntimeFolderOverride(RuntimeOf("run"));
        QObject::connect(&observer_, &MessageWindow::MessageReceived, &observer_,
                         [this](const WindowMessage& m) { reports_.append(m); });
    }
    // A failed assertion leaves its test early, with children possibly still running. They are
    // killed here, before the members and with them the scratch folder go away, and the override
    // is reset so that a later test does not look into a removed folder.
    ~RemoteProgramTest() override {
        for (QProcess* process : {&velorand_, &remote_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        SetRuntimeFolderOverride(QString());
    }

    // The programs' runtime folder under XDG_RUNTIME_DIR.
    QString RuntimeOf(const char* run) const { return scratch_.file(run) + "/velorand"; }
    QString ProgramFile(const QString& name) const { return scratch_.file("program/" + name); }
    // The run argument changes only the runtime folder; program folder, configuration and home
    // stay the same. The assertion leaves only this function, so a caller goes on even when the
    // program did not start.
    void Start(QProcess& process, const QString& name, const QStringList& arguments, const char* run = "run") {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELORAND_AUDIO", "null");
        environment.insert("XDG_RUNTIME_DIR", scratch_.file(run));
        environment.insert("XDG_CONFIG_HOME", scratch_.file("config"));
        environment.insert("HOME", scratch_.file("home"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(ProgramFile(name), arguments);
        ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
    }
    // Waits (bounded) until the window is found in the runtime folder now in use.
    static WindowHandle WaitForWindow(const char* window_class, const char* title, QProcess& owner) {
        const QDeadlineTimer deadline(kStartMs);
        // Gives up early when the owner has ended, since its window can no longer appear. The
        // short waitForFinished both paces the loop and lets QProcess notice that end.
        while (!deadline.hasExpired() && owner.state() == QProcess::Running) {
            if (const WindowHandle found = FindWindow(window_class, title); !found.IsNull())
                return found;
            owner.waitForFinished(50);
        }
        return {};
    }
    // Waits (bounded) for a volume report other than the count already seen.
    std::optional<quint32> NextReport() {
        // Only a report that arrives after this point counts; one received before the call is
        // already part of seen.
        const qsizetype seen = reports_.size();
        QSignalSpy spy(&observer_, &MessageWindow::MessageReceived);
        // The connection made in the constructor is older than the spy's, so reports_ has grown by
        // the time the spy wakes. The loop ends with a new report or after 10 s without a message.
        while (reports_.size() == seen && spy.wait(10000)) {
        }
        if (reports_.size() == seen)
            return std::nullopt;
        EXPECT_EQ(reports_.back().lParam, remote::kVolumeReportCode);
        return reports_.back().wParam;
    }
    // One velorand start, and this test's window in the remote's place, registered.
    void StartProgramAndRegister() {
        Start(velorand_, "velorand", {});
        // The order matters: the handle is needed to post the command, and the observer must be
        // registered before the program is asked to report, or the first report would have no
        // window to go to.
        main_ = WaitForWindow(remote::kMainClass, remote::kMainTitle, velorand_);
        ASSERT_FALSE(main_.IsNull()) << "velorand opened no window for the remote";
        ASSERT_TRUE(observer_.Register(remote::kRemoteClass, remote::kRemoteTitle));
        ASSERT_TRUE(PostMessage(main_, WM_COMMAND, remote::Register, 0));
        first_report_ = NextReport();
        ASSERT_TRUE(first_report_.has_value()) << "no volume report at the registration";
    }

    // Declared first and so destroyed last, after the processes that work in it.
    ScratchDir scratch_;
    QProcess velorand_, remote_;
    MessageWindow observer_;
    QList<WindowMessage> reports_;
    WindowHandle main_;
    std::optional<quint32> first_report_;
};

TEST_F(RemoteProgramTest, TheRemotesCommandsReachTheProgramAndItsPowerDownClosesTheRemote) {
    // An assertion inside a helper returns only from the helper; this wrapper stops the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(StartProgramAndRegister());
    QProcess one_shot;
    Start(one_shot, "VelRemote", {"41249"});
    ASSERT_TRUE(one_shot.waitForFinished(15000));
    EXPECT_EQ(one_shot.exitCode(), 0);
    // 41249 sets the slider to 32112; the report is its share of the slider's maximum.
    const std::optional<quint32> report = NextReport();
    ASSERT_TRUE(report.has_value()) << "41249 did not move the program's volume";
    // The tolerance admits whole reports of 48, 49 and 50, so rounding in either direction passes.
    EXPECT_NEAR(double(*report), 49.0, 1.0);
    Start(one_shot, "VelRemote", {"volume"});
    ASSERT_TRUE(one_shot.waitForFinished(15000));
    EXPECT_NE(one_shot.exitCode(), 0) << "not a command number: nothing sent";

    // The real remote in the observer's place: it registers itself at its start.
    observer_.Unregister();
    Start(remote_, "VelRemote", {});
    // The observer used the same class and title. Had it stayed registered, this search could find
    // the test's own window instead of the remote's.
    ASSERT_FALSE(WaitForWindow(remote::kRemoteClass, remote::kRemoteTitle, remote_).IsNull());
    Start(one_shot, "VelRemote", {"41001"});
    ASSERT_TRUE(one_shot.waitForFinished(15000));
    EXPECT_EQ(one_shot.exitCode(), 0) << "the one-shot form works beside a running remote";

    ASSERT_TRUE(velorand_.waitForFinished(kStartMs)) << "the power command did not end velorand";
    EXPECT_EQ(velorand_.exitCode(), 0);
    ASSERT_TRUE(remote_.waitForFinished(15000)) << "the power-down did not close the remote";
    EXPECT_EQ(remote_.exitCode(), 0);
    const IniFile position(ProgramFile("VelRemote.ini"));
    EXPECT_TRUE(position.ValueExists("VLPos", "Top"));
    EXPECT_TRUE(position.ValueExists("VLPos", "Left"));
    EXPECT_EQ(IniFile(ProgramFile("User Files/Velorand.ini")).ReadString("Program", "ShutDownOk", ""), "1");
}

TEST_F(RemoteProgramTest, ARemoteThatCannotSeeTheProgramWritesTheCommandFileTheProgramRuns) {
    // Written before velorand starts, so that the command file check is already on when the
    // program reads its settings.
    IniFile settings(ProgramFile("User Files/Velorand.ini"));
    settings.WriteBool("Remote", "EnableCmdCheck", true);
    settings.WriteInteger("Remote", "CmdCheckInterval", 1);
    ASSERT_NO_FATAL_FAILURE(StartProgramAndRegister());
    // Leaves room for the volume to rise; at the top, the key press below could not produce a
    // higher report.
    ASSERT_LT(*first_report_, 100u);

    // Another runtime folder: the remote finds no program and works through the file.
    Start(remote_, "VelRemote", {}, "run-elsewhere");
    // Only the test's search moves to the remote's folder. The observer was registered in the
    // first folder and goes on receiving velorand's reports there.
    SetRuntimeFolderOverride(RuntimeOf("run-elsewhere"));
    const WindowHandle remote_window = WaitForWindow(remote::kRemoteClass, remote::kRemoteTitle, remote_);
    ASSERT_FALSE(remote_window.IsNull());
    ASSERT_TRUE(PostMessage(remote_window, WM_KEYDOWN, remote::kVirtualKeyF1 + 10, 0)) << "F11: volume up";

    const std::optional<quint32> raised = NextReport();
    ASSERT_TRUE(raised.has_value()) << "the command file did not reach the program";
    EXPECT_GT(*raised, *first_report_);
    ASSERT_TRUE(PostMessage(remote_window, WM_CLOSE, 0, 0));
    ASSERT_TRUE(remote_.waitForFinished(15000));

    // Back to the folder in which observer_ and main_ were registered, before either is used
    // again.
    SetRuntimeFolderOverride(RuntimeOf("run"));
    observer_.Unregister();
    ASSERT_TRUE(PostMessage(main_, WM_COMMAND, remote::Power, 0));
    ASSERT_TRUE(velorand_.waitForFinished(kStartMs));
    EXPECT_FALSE(QFile::exists(ProgramFile("CmdList"))) << "the file was taken";
}

}  // namespace
