#include "library/EventLog.h"
#include "QtPrinters.h"
#include "platform/Clock.h"
#include "support/ScratchDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <optional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLogPath = scratch.file("EventLog.txt");
        VersionText = "1.0 1";
        SetEventLogFocusProvider({});
        SetCurrentClock(&clock);
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override {
        SetCurrentClock(nullptr);
        QLocale::setDefault(QLocale::system());
        EventLogPath.clear();
        VersionText.clear();
        SetEventLogFocusProvider({});
    }
    QByteArray Log() const { return scratch.read("EventLog.txt"); }
    QList<QByteArray> LogLines() const {
        QList<QByteArray> lines = Log().split('\n');
        EXPECT_EQ(lines.takeLast(), QByteArray());  // the log ends with a line end
        return lines;
    }
    // A log of count lines, each "line NNNN" padded to width bytes with CR LF.
    void WriteNumberedLog(int count, int width) const {
        QByteArray bytes;
        for (int i = 1; i <= count; ++i) {
            QByteArray line = "line " + QByteArray::number(i).rightJustified(4, '0');
            bytes += line.leftJustified(width - 2, '.') + "\r\n";
        }
        scratch.write("EventLog.txt", bytes);
    }

    ScratchDir scratch;
    FakeClock clock{QDateTime(QDate(2026, 12, 6), QTime(9, 5, 3))};
};

TEST_F(EventLogTest, ShortensOnlyAboveTheLimit) {
    struct Case {
        int extra_bytes;
        int lines_kept;
    };
    // 1500 lines of 100 bytes are exactly the limit.
    const Case cases[] = {{0, 1500}, {1, 1500 - 751}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra_bytes);
        WriteNumberedLog(1500, 100);
        if (c.extra_bytes) {
            QFile f(EventLogPath);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            bytes.insert(0, QByteArray(c.extra_bytes, 'x'));
            f.seek(0);
            f.write(bytes);
        }
        WriteEventLog("new", false);
        const QList<QByteArray> lines = LogLines();
        ASSERT_EQ(lines.size(), c.lines_kept + 1);
        EXPECT_EQ(lines.last(), "new\r");
    }
}

TEST_F(EventLogTest, ShorteningKeepsTheNewestLinesThenAppends) {
    WriteNumberedLog(2000, 100);
    WriteEventLog("after", false);
    const QList<QByteArray> lines = LogLines();
    ASSERT_EQ(lines.size(), 999 + 1);
    EXPECT_TRUE(lines.first().startsWith("line 1002")) << lines.first().constData();
    EXPECT_TRUE(lines[998].startsWith("line 2000"));
    EXPECT_EQ(lines.last(), "after\r");
}

TEST_F(EventLogTest, LinesOfOtherWritersCountAndAReplacedLogIsFollowed) {
    WriteEventLog("one", false);
    // Another writer takes the log over the limit between two lines.
    {
        QFile other(EventLogPath);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Append));
        other.write(QByteArray(EventLogSizeLimit, 'x') + "\r\n");
    }
    // Two lines over the limit: both go (2 / 2 + 1) before the new one.
    WriteEventLog("two", false);
    EXPECT_EQ(Log(), "two\r\n");

    // A log put in place of the old one (renamed over it) gets the next line.
    scratch.write("Other.txt", "kept\r\n");
    ASSERT_TRUE(::rename(qPrintable(scratch.file("Other.txt")), qPrintable(EventLogPath)) == 0);
    WriteEventLog("three", false);
    EXPECT_EQ(Log(), "kept\r\nthree\r\n");
}

TEST_F(EventLogTest, ShorteningCountsEveryKindOfLineEnd) {
    // Four lines ended by CR LF, LF, CR and nothing: 4 / 2 + 1 are dropped.
    QByteArray bytes = QByteArray(EventLogSizeLimit, 'a') + "\r\nb\nc\rd";
    scratch.write("EventLog.txt", bytes);
    WriteEventLog("e", false);
    EXPECT_EQ(Log(), "d\r\ne\r\n");
}

TEST_F(EventLogTest, ALogKeptOpenIsShortenedByItsRuleEachTimeItPassesTheLimit) {
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched);
        QFile::remove(EventLogPath);
        // The lines a scan writes, one after another into the open log, against the
        // rule worked out line by line: above the limit, the first half plus one go.
        // In a batch, the lines wait in memory, and the log ends up the same.
        std::optional<EventLogBatch> batch;
        if (batched)
            batch.emplace();
        QList<QByteArray> expected;
        qint64 size = 0;
        int shortenings = 0;
        for (int i = 0; i < 5000; ++i) {
            const QByteArray line = "Formatting information for : \t/music/" + QByteArray::number(i) +
                                    QByteArray(i % 97, 'x') + ".mp3";
            if (size > EventLogSizeLimit) {
                expected.remove(0, expected.size() / 2 + 1);
                size = 0;
                for (const QByteArray& kept : expected)
                    size += kept.size() + 2;
                ++shortenings;
            }
            expected.append(line);
            size += line.size() + 2;
            WriteEventLog(QString::fromLatin1(line), false);
        }
        ASSERT_GE(shortenings, 3);
        QByteArray bytes;
        for (const QByteArray& line : expected)
            bytes += line + "\r\n";
        if (batched) {
            // The last lines are still kept; the batch's end writes them.
            EXPECT_TRUE(bytes.startsWith(Log()));
            EXPECT_LT(Log().size(), bytes.size());
            batch.reset();
        }
        EXPECT_EQ(Log(), bytes);
        // The shortenings replaced the log and left nothing beside it.
        EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"EventLog.txt"}));
    }
}

TEST_F(EventLogTest, ABatchShortenedInMemoryLeavesTheLogOfLinesWrittenOneByOne) {
    // A log of odd line ends (which the shortening turns into CR LF) near the limit,
    // then header and plain lines, some not ASCII, with the interval passing now
    // and then, so that kept lines are written between shortenings.
    QByteArray start;
    for (int i = 0; start.size() < EventLogSizeLimit - 300; ++i)
        start += "old " + QByteArray::number(i) + QByteArray(i % 61, '-') + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r" : "\r\n");
    const QDateTime begin = clock.Now();
    const auto write_lines = [&] {
        clock.Set(begin);
        for (int i = 0; i < 6000; ++i) {
            if (i % 700 == 0)
                clock.AdvanceMSecs(EventLogFlushMSecs);
            const QString line = QStringLiteral("File %1 \u00e9t\u00e9").arg(i) + QString(i % 89, 'y');
            WriteEventLog(i % 5 == 0 ? line : QString(line).toLatin1() + QString(i % 53, 'z'), i % 4 == 0);
        }
    };
    scratch.write("EventLog.txt", start);
    write_lines();
    const QByteArray one_by_one = Log();
    scratch.write("EventLog.txt", start);
    {
        const EventLogBatch batch;
        write_lines();
    }
    EXPECT_EQ(Log(), one_by_one);
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"EventLog.txt"}));
}

// A log whose shortening cannot be written (a name leaving no room for the file written
// beside it) keeps every line of a batch, as it keeps every line written one by one.
TEST_F(EventLogTest, ABatchWhoseShorteningFailsStillAddsItsLines) {
    const QString name = QString(246, 'L') + ".txt";
    EventLogPath = scratch.file(name);
    QByteArray start;
    for (int i = 0; start.size() < EventLogSizeLimit - 300; ++i)
        start += "old " + QByteArray::number(i) + "\r\n";
    const auto write_lines = [&] {
        for (int i = 0; i < 3000; ++i) {
            if (i % 700 == 0)
                clock.AdvanceMSecs(EventLogFlushMSecs);
            WriteEventLog(QStringLiteral("File %1 \u00e9t\u00e9").arg(i), false);
        }
    };
    scratch.write(name, start);
    write_lines();
    const QByteArray one_by_one = scratch.read(name);
    ASSERT_TRUE(one_by_one.startsWith(start)) << "not shortened";
    ASSERT_TRUE(one_by_one.endsWith("File 2999 \xc3\xa9t\xc3\xa9\r\n"));
    scratch.write(name, start);
    {
        const EventLogBatch batch;
        write_lines();
    }
    const QByteArray batched = scratch.read(name);
    EXPECT_EQ(batched.size(), one_by_one.size());
    EXPECT_TRUE(batched == one_by_one) << "the log differs from the one written line by line";
}

TEST_F(EventLogTest, BatchedLinesReachTheFileAtTheEndByTheTickTheTimerOrALaterLine) {
    {
        const EventLogBatch outer;
        {
            const EventLogBatch inner;
            WriteEventLog("one", false);
        }
        // Only the outermost batch's end writes.
        EXPECT_EQ(Log(), QByteArray());
        FlushEventLog();
        EXPECT_EQ(Log(), "one\r\n");

        // A line written once the oldest kept one has waited the interval takes
        // both to the file; the lines of less than the interval wait on.
        WriteEventLog("two", false);
        clock.AdvanceMSecs(EventLogFlushMSecs - 1);
        WriteEventLog("three", false);
        EXPECT_EQ(Log(), "one\r\n");
        clock.AdvanceMSecs(1);
        WriteEventLog("four", false);
        EXPECT_EQ(Log(), "one\r\ntwo\r\nthree\r\nfour\r\n");

        // With nothing written after it, the timer started by the first kept line writes it.
        WriteEventLog("five", false);
        QElapsedTimer waited;
        waited.start();
        while (!Log().endsWith("five\r\n") && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(Log(), "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");

        WriteEventLog("six", false);
        // A log replaced while lines were kept gets them.
        scratch.write("Other.txt", "kept\r\n");
        ASSERT_TRUE(::rename(qPrintable(scratch.file("Other.txt")), qPrintable(EventLogPath)) == 0);
    }
    EXPECT_EQ(Log(), "kept\r\nsix\r\n");
    // Outside a batch, each line is in the file when the call returns.
    WriteEventLog("seven", false);
    EXPECT_EQ(Log(), "kept\r\nsix\r\nseven\r\n");
}

TEST_F(EventLogTest, AShortenedLogKeepsItsPermissionsAndALinkToItStaysALink) {
    scratch.write("Logs/Real.txt", QByteArray(EventLogSizeLimit, 'a') + "\r\nold\r\n");
    const QString real = scratch.file("Logs/Real.txt");
    ASSERT_EQ(::chmod(qPrintable(real), 0600), 0);
    ASSERT_TRUE(QFile::link(real, EventLogPath));
    WriteEventLog("new", false);
    EXPECT_TRUE(QFileInfo(EventLogPath).isSymLink());
    EXPECT_EQ(scratch.read("Logs/Real.txt"), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(qPrintable(real), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(QDir(scratch.file("Logs")).entryList(QDir::Files | QDir::Hidden), QStringList({"Real.txt"}));
}

TEST_F(EventLogTest, MissingFileIsCreatedAndMissingFolderLosesTheLine) {
    WriteEventLog("first", false);
    EXPECT_EQ(Log(), "first\r\n");

    EventLogPath = scratch.file("no such folder/EventLog.txt");
    WriteEventLog("lost", false);
    EXPECT_FALSE(QFile::exists(EventLogPath));

    EventLogPath.clear();
    WriteEventLog("ignored", false);
    EXPECT_EQ(Log(), "first\r\n");
}

TEST_F(EventLogTest, PlainLinesTurnCarriageReturnsIntoBlanks) {
    struct Case {
        QString message;
        QByteArray written;
    };
    const Case cases[] = {
        {"one\r\ntwo", "one \ntwo\r\n"},
        {"one\rtwo", "one two\r\n"},
        {"", "\r\n"},
        {QString::fromUtf8("Caf\u00e9 \u266b"), "Caf\xc3\xa9 \xe2\x99\xab\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        QFile::remove(EventLogPath);
        WriteEventLog(c.message, false);
        EXPECT_EQ(Log(), c.written);
    }
}

TEST_F(EventLogTest, AHugeMessageIsCutAndKeepsTheLinesBeforeIt) {
    // Copied whole, one huge message pushed the log over its limit, and the shortening then
    // erased the very lines that said what happened.
    WriteEventLog("Invalid database rows deleted.", false);
    const QString emoji = QString::fromUtf8("\U0001F600");
    struct Case {
        const char* name;
        QString message;
        bool header;
        QString kept;  // the line's end, where it was cut
    };
    const Case cases[] = {
        {"plain", QString(300000, 'x'), false, QString(EventLogLineMax, 'x')},
        {"header", QString(5000, 'y'), true, QString(10, 'y')},
        {"not inside a letter", QString(EventLogLineMax - 1, 'z') + emoji, false, QString(EventLogLineMax - 1, 'z')},
        {"exactly the limit", QString(EventLogLineMax - 2, 'w') + emoji, false, QString(EventLogLineMax - 2, 'w') + emoji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteEventLog(c.message, c.header);
        const QList<QByteArray> lines = LogLines();
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.first(), "Invalid database rows deleted.\r");
        const QString last = QString::fromUtf8(lines.last().chopped(1));
        EXPECT_LE(last.size(), EventLogLineMax);
        EXPECT_TRUE(last.endsWith(c.kept));
        if (c.header) {
            EXPECT_EQ(last.size(), EventLogLineMax);
        }
    }
    EXPECT_LT(Log().size(), EventLogSizeLimit);
}

TEST(MakeFocusPart, NamesWindowAndFocusedControl) {
    struct Case {
        QString window;
        std::optional<QString> control;
        QString part;
    };
    const Case cases[] = {
        {"TrackInfoForm", QString("TrackEdit"), "TrackInfoForm - TrackEdit : "},
        {"TrackInfoForm", std::nullopt, "TrackInfoForm : "},
        {"TrackInfoForm", QString(), "TrackInfoForm -  : "},
        {"", QString("TrackEdit"), ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        EXPECT_EQ(MakeFocusPart(c.window, c.control), c.part);
    }
}

TEST_F(EventLogTest, HeaderLineHasDateTimeVersionFocusPartAndMessage) {
    struct Case {
        QString focus;
        QString message;
        QByteArray line;
    };
    // Date and time in the C locale; the time carries no zone.
    const Case cases[] = {
        {"", "Velorand started", "6 Dec 2026  09:05:03  1.0 1 Velorand started\r\n"},
        {"MainForm : ", "saved", "6 Dec 2026  09:05:03  1.0 1 MainForm : saved\r\n"},
        {"MainForm : ", "", "6 Dec 2026  09:05:03  1.0 1 MainForm : \r\n"},
        {"", "a\rb", "6 Dec 2026  09:05:03  1.0 1 a b\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        QFile::remove(EventLogPath);
        const QString focus = c.focus;
        SetEventLogFocusProvider([focus] { return focus; });
        WriteEventLog(c.message);
        EXPECT_EQ(Log(), c.line);
    }
}

TEST_F(EventLogTest, HeaderDateAndTimeFollowTheLocale) {
    const std::pair<QLocale::Language, QByteArray> cases[] = {
        {QLocale::C, "6 Dec 2026  09:05:03  1.0 1 x\r\n"},
        {QLocale::German, "06.12.26  09:05:03  1.0 1 x\r\n"},
    };
    for (const auto& [language, line] : cases) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        QLocale::setDefault(QLocale(language));
        QFile::remove(EventLogPath);
        WriteEventLog("x");
        EXPECT_EQ(Log(), line);
    }
}

TEST_F(EventLogTest, LoggingFromInsideTheLoggerIsDropped) {
    SetEventLogFocusProvider([] {
        WriteEventLog("nested", false);
        return QString();
    });
    WriteEventLog("outer");
    const QByteArray log = Log();
    EXPECT_EQ(log.count('\n'), 1);
    EXPECT_FALSE(log.contains("nested"));
}

TEST(MakeVersionText, DropsTheThirdNumber) {
    struct Case {
        QString file_version;
        QString text;
    };
    const Case cases[] = {
        {"4.1.0.313", "4.1 313"},
        {"1.0.0.1", "1.0 1"},
        {"4.1.12.313", "4.1 313"},
        {"4.1.0", "4.1.0"},
        {"4.1", "4.1"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_version.toStdString());
        EXPECT_EQ(MakeVersionText(c.file_version), c.text);
    }
}

}  // namespace
