// Starts the built program under Xvfb on a small library in a program folder
// of its own and takes a picture of its window.
#include "library/RecordFields.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <array>
#include <gtest/gtest.h>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Artist, album, track, title, online, the group ranges (first and last row
// of the artist and of the album), key.
QString Track(const QString& artist, const QString& album, const QString& no, const QString& title,
              bool online, int art_first, int art_last, int alb_first, int alb_last, const QString& key) {
    return RecordLine({{Field::AlbumArtist, artist},
                       {Field::Album, album},
                       {Field::TrackNo, no},
                       {Field::Track, title},
                       {Field::Exists, "1"},
                       {Field::ArtFi, QString::number(art_first)},
                       {Field::ArtLi, QString::number(art_last)},
                       {Field::AlbFi, QString::number(alb_first)},
                       {Field::AlbLi, QString::number(alb_last)},
                       {Field::DbKey, key},
                       {Field::LibraryViews, "1" + QString(31, '0')},
                       {Field::Categories, QString(32, '0')},
                       {Field::Tempo, "m"},
                       {Field::Loud, "m"},
                       {Field::ViewMark, "1"},
                       {Field::FileName, "/music/" + key + ".mp3"},
                       {Field::PlayTime, "215000"},
                       {Field::Online, online ? "1" : ""},
                       {Field::EndTime, "-1"},
                       {Field::DrvType, "3"}});
}

QByteArray LibraryFile() {
    QStringList names = {"~ New ~"};
    for (int i = 2; i <= 30; ++i)
        names.append("View " + QString::number(i));
    names += {"No Catg.", "Defects"};
    const QStringList lines = {
        "DBV021\ta\tView Names\t" + names.join('\t') + "\tEnd\t",
        Track("Ana Lux", "Morning", "01", "First Light", true, 0, 2, 0, 1, "k0"),
        Track("Ana Lux", "Morning", "02", "Dew", true, 0, 2, 0, 1, "k1"),
        Track("Ana Lux", "Night", "01", "Stars", true, 0, 2, 2, 2, "k2"),
        Track("Bram Oak", "Roots", "01", "Bark", true, 3, 4, 3, 4, "k3"),
        Track("Bram Oak", "Roots", "02", "Sap", true, 3, 4, 3, 4, "k4"),
        Track("Cleo Vane", "Tides", "01", "Undertow", false, 5, 5, 5, 5, "k5"),
    };
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

class GuiScreenshotTest : public ::testing::TestWithParam<int> {
protected:
    ~GuiScreenshotTest() override {
        for (QProcess* process : {&program_, &xvfb_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // Starts Xvfb on a free display; the display number, or empty. Servers
    // that start at once can both take one display, and the first one's
    // clients then cannot connect: the tests start theirs one at a time. The
    // wait for the lock is bounded by the holder's own bounded start.
    QString StartXvfb(const QString& xvfb) {
        const QByteArray lock_path = QFile::encodeName(QDir::tempPath() + "/velorand-tests-xvfb.lock");
        const int lock = ::open(lock_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock >= 0)
            ::flock(lock, LOCK_EX);
        const QString display = StartXvfbAlone(xvfb);
        if (lock >= 0)
            ::close(lock);
        return display;
    }

    QString StartXvfbAlone(const QString& xvfb) {
        xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
        // Without -noreset the server resets when its last client leaves, and
        // drops a connection being set up then: a grab ending as the program
        // connects would make the program fail to open its display.
        xvfb_.start(xvfb,
                    {"-displayfd", "1", "-screen", "0", "1024x768x24", "-br", "-nolisten", "tcp", "-noreset"});
        if (!xvfb_.waitForStarted(10000))
            return {};
        const QDeadlineTimer deadline(20000);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() && xvfb_.state() == QProcess::Running) {
            xvfb_.waitForReadyRead(200);
            out += xvfb_.readAllStandardOutput();
        }
        return QString::fromLatin1(out).trimmed();
    }

    // One picture: width, height and colours, or nothing when the grab failed.
    std::optional<std::array<int, 3>> Grab(const QProcessEnvironment& env, const QString& png) {
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start(VELORAND_GRAB, {png});
        if (!grab.waitForFinished(20000) || grab.exitCode() != 0)
            return std::nullopt;
        const QStringList parts = QString::fromLatin1(grab.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        if (parts.size() != 3)
            return std::nullopt;
        return std::array<int, 3>{parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
    }

    ScratchDir scratch_;
    QProcess xvfb_;
    QProcess program_;
};

// The window in each of its layouts, at the normal bounds stored for it.
TEST_P(GuiScreenshotTest, MainWindowShowsTheLibraryInItsLayout) {
    const int layout_width = GetParam();
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    const QString display = StartXvfb(xvfb);
    if (display.isEmpty())
        GTEST_SKIP() << "Xvfb did not start";

    // The program folder: the program, the shipped data files and the library.
    const QString folder = scratch_.file("program");
    ASSERT_TRUE(QDir().mkpath(folder + "/User Files"));
    const QString program = folder + "/velorand";
    if (::link(VELORAND_BINARY, QFile::encodeName(program).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(VELORAND_BINARY, program));
    }
    for (const QString& name : QDir(VELORAND_DATA).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QString(VELORAND_DATA) + "/" + name, folder + "/" + name)) << name.toStdString();
    scratch_.write("program/User Files/Velorand.db", LibraryFile());
    scratch_.write("program/User Files/Velorand.ini",
                   QString("[MainForm]\r\nNormalLeft=0\r\nNormalTop=0\r\nNormalWidth=%1\r\nNormalHeight=600\r\n")
                       .arg(layout_width)
                       .toUtf8());
    QDir().mkpath(scratch_.file("run"));
    QFile::setPermissions(scratch_.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("VELORAND_AUDIO", "null");
    env.insert("XDG_RUNTIME_DIR", scratch_.file("run"));
    env.insert("XDG_CONFIG_HOME", scratch_.file("config"));
    env.insert("HOME", scratch_.file("home"));
    program_.setProcessEnvironment(env);
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.setStandardOutputFile(QProcess::nullDevice());
    program_.start(program, {});
    ASSERT_TRUE(program_.waitForStarted(10000)) << program_.errorString().toStdString();

    // Grab until the window shows with more than one colour, bounded.
    const QString png = QString(VELORAND_SHOT).replace(".png", QString("-%1.png").arg(layout_width));
    std::optional<std::array<int, 3>> shot;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && program_.state() == QProcess::Running) {
        shot = Grab(env, png);
        if (shot && (*shot)[0] == layout_width && (*shot)[1] >= 300 && (*shot)[2] > 1)
            break;
        program_.waitForFinished(200);
    }
    ASSERT_EQ(program_.state(), QProcess::Running) << "the program ended early";
    ASSERT_TRUE(shot.has_value()) << "no picture";
    EXPECT_EQ((*shot)[0], layout_width);
    EXPECT_EQ((*shot)[1], 600);
    // The skin's bitmaps, the lists and their texts: far more than a few flat colours.
    EXPECT_GT((*shot)[2], 64) << "the window is blank";
    EXPECT_TRUE(QFile::exists(png));

    // The player display, drawn from the built-in skin: its picture is kept beside the
    // window's, and its digits, meters and lamps give it more than its panel's colours.
    if (layout_width == 1024) {
        const QImage window(png);
        ASSERT_FALSE(window.isNull());
        const QImage player = window.copy(0, 0, 1024, 150);
        EXPECT_TRUE(player.save(QString(VELORAND_SHOT).replace(".png", "-display.png")));
        QSet<QRgb> colours;
        for (int y = 12; y < 100; ++y)
            for (int x = 446; x < 554; ++x)
                colours.insert(player.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << "the time and meter window is blank";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GuiScreenshotTest, ::testing::Values(640, 800, 1024));

}  // namespace
