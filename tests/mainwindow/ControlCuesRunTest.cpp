// What the running program's main window shows of its controls: a locked-down control
// drawn disabled, the maintenance buttons' hints, and the event-log viewer's first view
// and its desktop copy. A real ProgramRun on the fixture's folders.
#include "library/EventLog.h"
#include "library/ModalAnswer.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/RunFolders.h"
#include "mainwindow/TLogDisplayForm.h"
#include "mainwindow/TMainForm.h"

#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Adds the two steps these tests share to the running-program fixture: settings that must be in
// place before the start, and opening the log viewer through its real button.
class ControlCuesRunTest : public RunFixture {
protected:
    // Puts a fixed [Program] section in front, so the caller passes only its own sections, each
    // with its header and CRLF line ends. Call it before StartedRun, so that the settings are
    // there when the program starts.
    void WriteSettings(const QByteArray& sections) const {
        WriteUserFile("Velorand.ini", "[Program]\r\nVersion=1.0 1\r\n\r\n" + sections);
    }
    // Clicks the real maintenance button, then looks for the viewer by object name under the main
    // window. No viewer, or more than one, gives null, so the callers' ASSERT_NE also catches a
    // second viewer.
    static TLogDisplayForm* OpenLogViewer(ProgramRun& run) {
        run.Window()->MaintBtnsPnl()->Button("EventLogBtn")->click();
        const QList<TLogDisplayForm*> forms = run.Window()->findChildren<TLogDisplayForm*>("LogDisplayForm");
        return forms.size() == 1 ? forms.front() : nullptr;
    }
};

// The mean difference of two pictures of one size, over every channel of every pixel.
double MeanDifference(const QImage& a, const QImage& b) {
    // Pictures that can't be compared count as equal. The caller asks for a difference of at least
    // 20, so this 0 fails the test, and an empty picture never reaches the division.
    if (a.size() != b.size() || a.isNull())
        return 0;
    // A pixel adds up to 3 * 255 = 765, which would overflow a 32-bit sum after about 2.8 million
    // pixels.
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // The result is on the 0 to 255 scale of one channel: if every pixel differs by 30 in red
    // alone, the mean is 10.
    return double(sum) / (3.0 * a.width() * a.height());
}

TEST_F(ControlCuesRunTest, ALockedDownPlayButtonIsDrawnDisabled) {
    QByteArray disabled(70, '0');
    // The flags are counted from 1, so control 9 stands at index 8 of the 70.
    disabled[9 - 1] = '1';
    WriteSettings("[DsblHide]\r\nDisabled=" + disabled + "\r\nHidden=" + QByteArray(70, '0') + "\r\n");
    auto run = StartedRun();
    QWidget* play = run->Window()->findChild<QWidget*>("PlayBtn");
    ASSERT_NE(play, nullptr);
    ASSERT_FALSE(play->isEnabled());
    const QImage locked = play->grab().toImage();
    // Only the enabled state changes between the two grabs, so any difference in the pictures
    // comes from how that state is drawn.
    play->setEnabled(true);
    const QImage usable = play->grab().toImage();
    EXPECT_GE(MeanDifference(locked, usable), 20.0) << "the disabled button must not look usable";
    PowerDown(*run);
}

TEST_F(ControlCuesRunTest, EachMaintenanceButtonHintsItsCaptionWhileHintsAreOn) {
    auto run = StartedRun();
    MaintenancePanel& panel = *run->Window()->MaintBtnsPnl();
    const std::pair<const char*, const char*> hints[] = {
        {"SettingsBtn", "Settings"},
        {"NextSkinBtn", "Load Next Skin (ctrl-S)"},
        {"AudioCapBtn", "Copy Music CD to MP3"},
        {"WidthBtn", "Set Width (ctrl-W)"},
        {"MP3SearchBtn", "Search for Music Files"},
        {"LoadDSPPluginBtn", "Load DSP Plugin"},
        {"DBUtilityBtn", "Database Utilities"},
        {"Mp3ToWavBtn", "MP3 to WAV Converter"},
        {"EventLogBtn", "Event Log"},
    };
    for (const auto& [name, hint] : hints) {
        SCOPED_TRACE(name);
        ASSERT_NE(panel.Button(name), nullptr);
        EXPECT_EQ(panel.Button(name)->toolTip(), hint);
    }
    // The loop below goes by index over the whole panel, so a button absent from the table above
    // is checked too.
    run->Window()->LoadHints(false, false);
    for (int i = 0; i < MaintButtonCount; ++i)
        EXPECT_TRUE(panel.Button(i)->toolTip().isEmpty()) << "hints off";
    PowerDown(*run);
}

TEST_F(ControlCuesRunTest, TheLogViewerOpensAtTheLeftOnTheNewestLine) {
    auto run = StartedRun();
    // Both lines are written before the viewer opens, the newest last, and each has over 600
    // characters to force a horizontal scroll range.
    WriteEventLog(QStringLiteral("a wide line ") + QString(600, u'w'), false);
    WriteEventLog(QStringLiteral("the newest line ") + QString(600, u'n'), false);
    TLogDisplayForm* form = OpenLogViewer(*run);
    ASSERT_NE(form, nullptr);
    // Lets pending layout and scroll events run before the scroll bars are read.
    QCoreApplication::processEvents();
    QPlainTextEdit& display = *form->EventLogDisplay();
    // Without a scroll range the value 0 below would hold whatever the viewer did.
    ASSERT_GT(display.horizontalScrollBar()->maximum(), 0) << "the lines are wider than the view";
    EXPECT_EQ(display.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(display.verticalScrollBar()->value(), display.verticalScrollBar()->maximum());
    EXPECT_TRUE(display.textCursor().block().text().startsWith("the newest line"));
    form->close();
    PowerDown(*run);
}

TEST_F(ControlCuesRunTest, TheLogIsSavedInTheUsersDesktopFolderMadeWhenMissingOrTheFailureIsShown) {
    // The XDG user folders name the desktop.
    const QByteArray home_before = qgetenv("HOME");
    // The environment belongs to the whole test process, so both variables are kept and put back
    // as soon as the folder is known.
    const QByteArray config_before = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", scratch_.file("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", scratch_.file("home/.config").toUtf8());
    // $HOME must be expanded with the scratch home set above. The folder isn't called Desktop, so
    // a built-in default name would fail the check.
    scratch_.write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    const QString desktop = DesktopFolderOfUser();
    qputenv("HOME", home_before);
    // A null array means the variable was not set at all, which differs from set but empty.
    if (config_before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config_before);
    EXPECT_EQ(desktop, scratch_.file("home/Bureau"));

    auto run = StartedRun();
    DesktopFolder = desktop;
    TLogDisplayForm* form = OpenLogViewer(*run);
    ASSERT_NE(form, nullptr);
    // The save itself has to make the folder, so it must not exist yet.
    ASSERT_FALSE(QFileInfo::exists(desktop));
    form->LogSaveBtn()->click();
    // The view's "\n" breaks become CRLF and the last line gets one too: "a\nb" is saved as
    // "a\r\nb\r\n".
    EXPECT_EQ(QString::fromUtf8(scratch_.read("home/Bureau/VLLog.txt")),
              form->EventLogDisplay()->toPlainText().split('\n').join("\r\n") + "\r\n");

    // A desktop that cannot be made: the message names the place and the reason.
    scratch_.write("plain file", "");
    // The parent is a regular file, so no folder can be made under it.
    DesktopFolder = scratch_.file("plain file/Desktop");
    QString shown;
    {
        // Must stand before the click, because the click doesn't return until the modal message is
        // closed.
        ModalAnswer answer([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                shown = box->text();
            modal->close();
        });
        form->LogSaveBtn()->click();
        EXPECT_TRUE(answer.Seen());
    }
    EXPECT_TRUE(shown.contains(DesktopFolder + "/VLLog.txt")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("cannot be made")) << shown.toStdString();
    form->close();
    // This is a global, so it is emptied for the tests that follow.
    DesktopFolder.clear();
    PowerDown(*run);
}

} // namespace
