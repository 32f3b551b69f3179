// Every window of the program, opened as the running program opens it, at the size it
// opens with, at the default and the largest text sizes, on the test platform's screen and
// on a 1280x1024 desktop: no control below its minimum size, no caption wider than its
// control, no two controls of one parent overlapping, no number box without its caption.
// The CD copy layer is the top one, so its tests see every window; VelRemote's panel is
// made as its program makes it.
#include "cdcopy/CDCopyWindow.h"
#include "cdcopy/TDAEForm.h"
#include "cdcopy/cddb/ui/FreeDBProgressWindow.h"
#include "cdcopy/cddb/ui/TFreeDBProgress.h"
#include "library/LibraryDatabase.h"
#include "library/RecordKey.h"
#include "library/ui/MyMessageDialog.h"
#include "library/ui/TTrackInfoForm.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TSplashForm.h"
#include "mainwindow/TrackSettingsRun.h"
#include "mainwindow/WindowFixtures.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/WindowTrackEditor.h"
#include "mainwindow/display/SkinLedDigit.h"
#include "mainwindow/display/StretchedPicture.h"
#include "mainwindow/skin/SkinControl.h"
#include "mainwindow/skin/SkinnedFrame.h"
#include "player/ui/PresetPanel.h"
#include "platform/IniFile.h"
#include "platform/ScopedRuntimeFolder.h"
#include "platform/TextFile.h"
#include "platform/WindowMessages.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteWindows.h"
#include "support/CdImageFixture.h"
#include "support/LayoutFaults.h"
#include "support/SaneTestBackend.h"
#include "CDCopyRunFixture.h"
#include "CddbScriptedServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

// The self-painted panels of the skinned window draw their text across their rectangle;
// its LED digits and stretched pictures are pictures, which may lie over each other.
std::optional<QString> SkinText(const QWidget& control) {
    if (const auto* panel = qobject_cast<const SkinPanel*>(&control))
        return panel->Text();
    if (qobject_cast<const SkinLedDigit*>(&control) || dynamic_cast<const StretchedPicture*>(&control))
        return QString();
    return std::nullopt;
}

// The window's faults on every page of its tab pages, each fault once.
QStringList WindowFaults(QWidget& window, Sizing sizing = Sizing::Style) {
    QStringList faults = LayoutFaults(window, SkinText, sizing);
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            for (const QString& fault : LayoutFaults(window, SkinText, sizing))
                if (!faults.contains(fault))
                    faults << QStringLiteral("page \"%1\": %2").arg(tabs->tabText(page), fault);
        }
        tabs->setCurrentIndex(shown);
    }
    return faults;
}

// Checks each modal window that shows while open runs (a window it opens in turn as well)
// once, then closes it; a window that will not close is hidden after a bounded number of
// looks.
class ModalChecks {
public:
    ModalChecks(QStringList& faults, Sizing sizing) : faults_(faults), sizing_(sizing) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    int Seen() const { return int(seen_.size()); }

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!seen_.contains(modal)) {
            seen_.insert(modal);
            for (const QString& fault : WindowFaults(*modal, sizing_))
                faults_ << modal->objectName() + ": " + fault;
            looks_ = 0;
        }
        if (++looks_ > 200) {
            modal->hide();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QStringList& faults_;
    const Sizing sizing_;
    QTimer timer_;
    QSet<QWidget*> seen_;
    int looks_ = 0;
};

// The text sizes the settings window offers: the defaults, and the largest of each list.
struct TextSizes {
    const char* name;
    int list;
    int player;
};
constexpr TextSizes kDefaultSizes{"DefaultText", 2, 3};
constexpr TextSizes kLargestSizes{"LargestText", 5, 4};

// The screens the windows open on: the test platform's own, and a desktop of 1280x1024
// without panels, where the main window opens 1024 px wide and as high as the screen.
struct Screen {
    const char* name;
    QSize size;  // empty: the platform's own screen
};
constexpr Screen kPlatformScreen{"PlatformScreen", QSize()};
constexpr Screen kDesktopScreen{"Screen1280x1024", QSize(1280, 1024)};

class WindowLayoutFitTest : public CDCopyRunFixture {
protected:
    // The CD copy window's cover panel asks the scanner library for devices.
    WindowLayoutFitTest() { UseSaneTestBackend(); }

    // A started run with one track in the library, at the text sizes and on the screen,
    // whose CD copy window reads a small disc image.
    std::unique_ptr<ProgramRun> StartRun(const TextSizes& sizes, const Screen& screen = kPlatformScreen) {
        if (!screen.size.isEmpty())
            system_.SetScreen(QRect(QPoint(), screen.size), QRect(QPoint(), screen.size));
        const QString path = scratch_.write("01 Dew.mp3", QByteArray(4000, char(0x5A)));
        QDir().mkpath(UserFile("Lists"));
        WriteTextLines(UserFile("Velorand.db"),
                       {"DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t",
                        TrackLine("Dew", MakeRecordKey(path, path), path, "1" + QString(31, '0'), "disk")});
        WriteUserFile("Velorand.ini", QStringLiteral("[MainForm]\r\nListTextSize=%1\r\nPlayerTextSize=%2\r\n")
                                          .arg(sizes.list)
                                          .arg(sizes.player)
                                          .toLatin1());
        const QString cue = WriteCdImage(scratch_.path(), "disc", {{{75 * 4, "One"}, {75 * 3, "Two"}}, "Morning", "Ana"});
        auto run = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
        run->SetCDCopyMaker(CDCopyWindowMaker([cue] { return QStringList{cue}; }, QString()));
        EXPECT_FALSE(run->Start().has_value());
        return run;
    }
    static void EndRun(ProgramRun& run) {
        if (run.CDCopyWindowOpen())
            run.CloseCDCopyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        run.PowerBtnClick();
        Ticks(run, 5);
    }
};

// How the running program opens one window: the modal windows it shows are checked as
// they show; a modeless one is returned to be checked.
struct WindowCase {
    const char* name;
    std::function<QWidget*(ProgramRun& run)> open;
    Sizing sizing = Sizing::Style;
};

QWidget* MaintenanceButton(ProgramRun& run, const char* name) {
    run.Window()->MaintBtnsPnl()->Button(name)->click();
    return nullptr;
}

// A modal window of the run's launchers.
template <int (WindowLaunchers::*show)()>
QWidget* Launch(ProgramRun& run) {
    (run.Window()->Launchers().*show)();
    return nullptr;
}

// The window that open showed.
QWidget* NewTopLevel(const std::function<void()>& open) {
    QWidgetList before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before << w;
    open();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible())
            return w;
    return nullptr;
}

const WindowCase kWindows[] = {
    {"Splash",
     [](ProgramRun&) -> QWidget* {
         auto* splash = new TSplashForm;
         splash->setAttribute(Qt::WA_DeleteOnClose);
         splash->FormShow();
         return splash;
     }},
    {"MainWindow", [](ProgramRun& run) -> QWidget* { return run.Window(); }, Sizing::Skin},
    {"TrackEditor",
     [](ProgramRun& run) -> QWidget* {
         run.Window()->Pane().LoadTrackListAA(0, true);
         run.TrackEditor()->DisplayTrackInfo(WindowTrackEditor::Caller::TrackList, 0);
         return run.TrackEditor()->Form();
     }},
    {"CaptionEditor",
     [](ProgramRun& run) -> QWidget* {
         run.Window()->Pane().LoadTrackListAA(0, true);
         run.TrackEditor()->DisplayTrackInfo(WindowTrackEditor::Caller::TrackList, 0);
         run.TrackEditor()->Form()->RenameBox(true, 0);
         run.TrackEditor()->Form()->close();
         return nullptr;
     }},
    {"Settings", [](ProgramRun& run) { return NewTopLevel([&] { run.SettingsWindow()->SettingsBtnClick(); }); }},
    {"SearchPaths", [](ProgramRun& run) { return MaintenanceButton(run, "MP3SearchBtn"); }},
    {"LibraryFilter",
     [](ProgramRun& run) -> QWidget* {
         run.Window()->FilterBtn()->click();
         return nullptr;
     }},
    {"DBUtilities", [](ProgramRun& run) { return MaintenanceButton(run, "DBUtilityBtn"); }},
    {"ExportDB", Launch<&WindowLaunchers::ShowExportDBForm>},
    {"ArtistAlbumEditor", Launch<&WindowLaunchers::ShowAAEditForm>},
    {"Mp3ToWav", [](ProgramRun& run) { return MaintenanceButton(run, "Mp3ToWavBtn"); }},
    // The saver's parts take the sizes its rules give them on the screen.
    {"ScreenSaver", Launch<&WindowLaunchers::ShowSSForm>, Sizing::Skin},
    {"EventLog", [](ProgramRun& run) { return NewTopLevel([&] { MaintenanceButton(run, "EventLogBtn"); }); }},
    {"MessageDialog",
     [](ProgramRun& run) -> QWidget* {
         DialogUsers users;
         MyMessageDialog dialog(users, run.Window());
         dialog.ShowMessageDialog(QStringLiteral("The file could not be saved.\nTry again?"), MsgAlign::Centre,
                                  DialogWarning, ButtonYes | ButtonNo | ButtonCancel, 1, true);
         return nullptr;
     }},
    {"CDCopy",
     [](ProgramRun& run) -> QWidget* {
         MaintenanceButton(run, "AudioCapBtn");
         return run.Window()->Launchers().CDCopyWindow();
     }},
    // The editors of the play-list pane, the track-ends editor open, at the main window's
    // opening size.
    {"PlayListPaneEditors",
     [](ProgramRun& run) -> QWidget* {
         run.Window()->Frame().ShowPlayList();
         run.TrackSettings()->PresetControls()->SetTrackEndsBtn()->click();
         QCoreApplication::sendPostedEvents();
         return run.Window()->findChild<QWidget*>(QStringLiteral("TrackSettingsPnl"));
     }},
};

void PrintTo(const WindowCase& window, std::ostream* os) { *os << window.name; }
void PrintTo(const TextSizes& sizes, std::ostream* os) { *os << sizes.name; }
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

class WindowLayoutFitCases : public WindowLayoutFitTest,
                             public ::testing::WithParamInterface<std::tuple<WindowCase, TextSizes, Screen>> {};

TEST_P(WindowLayoutFitCases, TheWindowOpensWithRoomForEveryControl) {
    const auto& [window, sizes, screen] = GetParam();
    auto run = StartRun(sizes, screen);
    if (!screen.size.isEmpty()) {
        EXPECT_EQ(run->Window()->size(), QSize(1024, screen.size.height())) << "the main window's opening size";
    }
    QStringList faults;
    {
        ModalChecks checks(faults, window.sizing);
        if (QWidget* shown = window.open(*run)) {
            ASSERT_TRUE(shown->isVisible());
            // The layout requests of the showing are carried out before the user sees it.
            QCoreApplication::sendPostedEvents();
            faults << WindowFaults(*shown, window.sizing);
            if (shown != run->Window())
                shown->close();
        } else {
            EXPECT_GT(checks.Seen(), 0) << "no window showed";
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EndRun(*run);
}

INSTANTIATE_TEST_SUITE_P(
    WindowLayoutFit, WindowLayoutFitCases,
    ::testing::Combine(::testing::ValuesIn(kWindows), ::testing::Values(kDefaultSizes, kLargestSizes),
                       ::testing::Values(kPlatformScreen, kDesktopScreen)),
    [](const ::testing::TestParamInfo<std::tuple<WindowCase, TextSizes, Screen>>& param_info) {
        return std::string(std::get<0>(param_info.param).name) + "_" + std::get<1>(param_info.param).name + "_" +
               std::get<2>(param_info.param).name;
    });

// Under one of the test run's font sets (a fontconfig file in a folder named after the
// family "Arial" draws with there) the windows draw with that family, so they are judged
// in that set and not in this desktop's fonts.
TEST_F(WindowLayoutFitTest, TheWindowsDrawWithTheFontSetsFamily) {
    const QString font_set = qEnvironmentVariable("FONTCONFIG_FILE");
    if (!font_set.contains(QStringLiteral("/fontsets/")))
        GTEST_SKIP() << "no font set: this desktop's fonts";
    auto run = StartRun(kDefaultSizes);
    TSplashForm splash;
    const auto* version = splash.findChild<QLabel*>(QStringLiteral("VLVerLbl"));
    ASSERT_NE(version, nullptr);
    // Qt names the foundry where two make one family: "Nimbus Sans [UKWN]".
    const QString family = QFontInfo(version->font()).family();
    EXPECT_EQ(family.left(family.indexOf(QLatin1String(" ["))), QFileInfo(font_set).dir().dirName());
    EndRun(*run);
}

// A desktop whose default font is far larger than the one the splash was drawn for: its
// rows grow and the splash with them, so no caption is cut.
TEST(WindowLayoutFitFontSetTest, ALargerDesktopFontGrowsTheSplash) {
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPixelSize(30);
    QApplication::setFont(large);
    {
        TSplashForm splash;
        splash.FormShow();
        const QStringList faults = LayoutFaults(splash);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_GT(splash.height(), 151);
    }
    QApplication::setFont(desktop);
}

// VelRemote's panel and its pop-up, made as its program makes them.
TEST(WindowLayoutFitRemoteTest, ThePanelAndItsPopUpOpenWithRoomForEveryControl) {
    ScratchDir scratch;
    ScopedRuntimeFolder runtime;
    {
        MessageWindow own;
        RemoteControl control(WindowHandle(), scratch.path(), &own);
        TForm1 panel(control, own);
        panel.FormCreate();
        panel.show();
        EXPECT_TRUE(LayoutFaults(panel, {}, Sizing::Skin).isEmpty())
            << LayoutFaults(panel, {}, Sizing::Skin).join('\n').toStdString();
        panel.MouseRelease(Qt::RightButton);
        ASSERT_TRUE(panel.Popup()->isVisible());
        EXPECT_TRUE(LayoutFaults(*panel.Popup(), {}, Sizing::Skin).isEmpty())
            << LayoutFaults(*panel.Popup(), {}, Sizing::Skin).join('\n').toStdString();
    }
}

// A stored size of nothing, below nothing, of a pixel or beyond the screen opens the main
// window at a usable size on the screen, and the settings file keeps what it held.
TEST_F(WindowLayoutFitTest, AStoredSizeThatCannotBeShownOpensTheFittedWindowAndLosesNoSetting) {
    const struct {
        const char* name;
        int width;
        int height;
    } cases[] = {{"nothing", 0, 0}, {"negative", -400, -300}, {"beyond the screen", 99999, 99999}, {"a pixel", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUserFile("Velorand.ini", QStringLiteral("[MainForm]\r\nNormalLeft=0\r\nNormalTop=0\r\nNormalWidth=%1\r\n"
                                                     "NormalHeight=%2\r\n[Clock]\r\nClockStartTime=1320\r\n"
                                                     "[Mine]\r\nKeep=yes\r\n")
                                          .arg(c.width)
                                          .arg(c.height)
                                          .toLatin1());
        auto run = MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
        ASSERT_FALSE(run->Start().has_value());
        TMainForm& window = *run->Window();
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window.geometry())) << window.geometry().width() << "x" << window.geometry().height();
        // The skinned window's least height is its player's, as when its edge is dragged.
        const int player_height = window.Frame().PlayerPnl()->height();
        EXPECT_GT(player_height, 1);
        EXPECT_GE(window.height(), player_height);
        PowerDown(*run);
        IniFile ini(UserFile("Velorand.ini"));
        EXPECT_EQ(ini.ReadString("Clock", "ClockStartTime", {}), "1320");
        EXPECT_EQ(ini.ReadString("Mine", "Keep", {}), "yes");
        EXPECT_GT(ini.ReadString("MainForm", "NormalWidth", {}).toInt(), 0);
        EXPECT_GE(ini.ReadString("MainForm", "NormalHeight", {}).toInt(), player_height);
    }
}


// The CD copy window's lookup progress, grown to list the discs a server offers.
TEST_F(WindowLayoutFitTest, TheLookupProgressListingSeveralDiscsHasRoomForEveryControl) {
    CddbScriptedServer server;
    server.Answer("cddb query", {{"211 Found inexact matches\r\nrock 1402e803 The Band / Live\r\n"
                                  "jazz 1402e805 Someone - Else\r\n.\r\n"}});
    const QString cue = WriteCdImage(scratch_.path(), "disc", {{{150, ""}, {75, ""}, {40, ""}}, "", ""});
    WriteUserFile("Velorand.ini", "[DAE_CDReader]\r\nFreeDBServer=127.0.0.1\r\nFreeDBPort=" +
                                      QByteArray::number(server.Port()) + "\r\n");
    auto run = StartCopyRun(cue);
    TDAEForm* form = OpenCopyWindow(*run);
    ASSERT_NE(form, nullptr);
    form->findChild<QPushButton*>("GetCDDBBtn")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [form] {
            const TFreeDBProgress* progress = form->FreeDB().Progress();
            return progress && progress->isVisible() && progress->lvFreeDBAlbums->isVisible();
        },
        20000));
    TFreeDBProgress& progress = *form->FreeDB().Progress();
    const QStringList faults = WindowFaults(progress);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    progress.btnCancel->click();
    EndRun(*run);
}

// The checker itself: each fault it is there to find, and what it must leave alone.
TEST(WindowLayoutFitCheckTest, ShownCaptionsDropTheAcceleratorMarkAndKeepADoubledOne) {
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {{"&File", "File"}, {"Save && Close", "Save & Close"}, {"E&xit", "Exit"}, {"Next&", "Next"},
                 {"&&&Copy", "&Copy"}, {"plain", "plain"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(ShownCaption(QString::fromLatin1(c.caption)), QString::fromLatin1(c.shown));
    }
}

// A number box is named by its buddy label, a caption on its left, a unit on its right or
// the check box that switches it; a shown value, a button or a caption beyond another
// control names nothing.
TEST(WindowLayoutFitCheckTest, FindsNumberBoxesThatNoCaptionNames) {
    enum class Beside { BuddyFarAway, CaptionLeft, UnitRight, CheckBoxLeft, ValueRight, ButtonRight, CaptionBeyond, Nothing };
    const struct {
        const char* name;
        Beside beside;
        bool named;
    } cases[] = {{"buddy", Beside::BuddyFarAway, true},         {"caption", Beside::CaptionLeft, true},
                 {"unit", Beside::UnitRight, true},             {"check box", Beside::CheckBoxLeft, true},
                 {"shown value", Beside::ValueRight, false},    {"button", Beside::ButtonRight, false},
                 {"caption beyond", Beside::CaptionBeyond, false}, {"nothing", Beside::Nothing, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(600, 200);
        auto* box = new QSpinBox(&window);
        box->setObjectName(QStringLiteral("Box"));
        box->setGeometry(200, 10, 80, 24);
        const auto add = [](QWidget* control, int left, int top = 10) {
            control->setGeometry(left, top, 100, 24);
            return control;
        };
        switch (c.beside) {
        case Beside::BuddyFarAway:
            static_cast<QLabel*>(add(new QLabel(QStringLiteral("Wait"), &window), 10, 150))->setBuddy(box);
            break;
        case Beside::CaptionLeft: add(new QLabel(QStringLiteral("Wait (sec.)"), &window), 90); break;
        case Beside::UnitRight: add(new QLabel(QStringLiteral("seconds"), &window), 290); break;
        case Beside::CheckBoxLeft: add(new QCheckBox(QStringLiteral("After seconds:"), &window), 90); break;
        case Beside::ValueRight: add(new QLabel(QStringLiteral("120"), &window), 290); break;
        case Beside::ButtonRight: add(new QPushButton(QStringLiteral("Set"), &window), 290); break;
        case Beside::CaptionBeyond:
            add(new QLabel(QStringLiteral("Wait"), &window), 0)->resize(90, 24);
            add(new QPushButton(QStringLiteral("Go"), &window), 95);
            break;
        case Beside::Nothing: break;
        }
        window.show();
        const QStringList faults = LayoutFaults(window);
        EXPECT_EQ(faults.contains(QStringLiteral("QSpinBox Box: no caption names it")), !c.named)
            << faults.join('\n').toStdString();
    }
}

// A part of a window judged alone is cut where it reaches beyond a panel that holds it.
TEST(WindowLayoutFitCheckTest, FindsAPartOfAWindowCutByItsEdge) {
    QWidget window;
    window.resize(300, 200);
    auto* holder = new QWidget(&window);
    holder->setObjectName(QStringLiteral("Holder"));
    holder->setGeometry(0, 100, 300, 200);
    auto* part = new QWidget(holder);
    part->setObjectName(QStringLiteral("Part"));
    part->setGeometry(0, 0, 300, 60);
    window.show();
    EXPECT_TRUE(LayoutFaults(*part).isEmpty()) << LayoutFaults(*part).join('\n').toStdString();
    part->move(0, 80);
    EXPECT_EQ(LayoutFaults(*part), QStringList{QStringLiteral("QWidget Part reaches beyond QWidget (unnamed)")});
}

TEST(WindowLayoutFitCheckTest, FindsCutCaptionsCrushedControlsAndOverlapsButNotStackedPages) {
    QWidget window;
    window.resize(400, 300);
    auto* cut = new QPushButton(QStringLiteral("A caption far wider than its button"), &window);
    cut->setObjectName(QStringLiteral("Cut"));
    cut->setGeometry(0, 0, 40, 30);
    auto* first = new QLabel(QStringLiteral("One"), &window);
    first->setObjectName(QStringLiteral("First"));
    first->setGeometry(0, 100, 100, 30);
    auto* second = new QLabel(QStringLiteral("Two"), &window);
    second->setObjectName(QStringLiteral("Second"));
    second->setGeometry(50, 110, 100, 30);
    // Two pages of one rectangle, and a fitting control: no fault.
    for (const char* name : {"PageA", "PageB"}) {
        auto* page = new QWidget(&window);
        page->setObjectName(QLatin1String(name));
        page->setGeometry(0, 200, 200, 50);
    }
    auto* fits = new QPushButton(QStringLiteral("&OK"), &window);
    fits->setGeometry(250, 0, 140, 40);
    window.show();

    const QStringList faults = LayoutFaults(window);
    const auto names = [&faults](const QString& part) {
        return std::count_if(faults.begin(), faults.end(), [&part](const QString& f) { return f.contains(part); });
    };
    EXPECT_EQ(names(QStringLiteral("QPushButton Cut: caption")), 1) << faults.join('\n').toStdString();
    EXPECT_EQ(names(QStringLiteral("QPushButton Cut: 40x30 is smaller")), 1);
    EXPECT_EQ(names(QStringLiteral("QLabel First overlaps QLabel Second")), 1);
    EXPECT_EQ(names(QStringLiteral("Page")), 0);
    EXPECT_EQ(names(QStringLiteral("OK")), 0);
    EXPECT_EQ(faults.size(), 3);
    // Sized by a skin, the button is judged by its caption alone.
    EXPECT_EQ(LayoutFaults(window, {}, Sizing::Skin).size(), 2);
}

}  // namespace
