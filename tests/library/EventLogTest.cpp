#include "library/EventLog.h"
#include "QtPrinters.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLogPath = scratch.file("EventLog.txt");
        VersionText = "1.0 1";
        SetEventLogFocusProvider({});
    }
    void TearDown() override {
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

TEST_F(EventLogTest, ShorteningCountsEveryKindOfLineEnd) {
    // Four lines ended by CR LF, LF, CR and nothing: 4 / 2 + 1 are dropped.
    QByteArray bytes = QByteArray(EventLogSizeLimit, 'a') + "\r\nb\nc\rd";
    scratch.write("EventLog.txt", bytes);
    WriteEventLog("e", false);
    EXPECT_EQ(Log(), "d\r\ne\r\n");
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

TEST_F(EventLogTest, HeaderLineEndsWithVersionFocusPartAndMessage) {
    struct Case {
        QString focus;
        QString message;
        QByteArray ending;
    };
    const Case cases[] = {
        {"", "Velorand started", "  1.0 1 Velorand started\r\n"},
        {"MainForm : ", "saved", "  1.0 1 MainForm : saved\r\n"},
        {"MainForm : ", "", "  1.0 1 MainForm : \r\n"},
        {"", "a\rb", "  1.0 1 a b\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        QFile::remove(EventLogPath);
        const QString focus = c.focus;
        SetEventLogFocusProvider([focus] { return focus; });
        WriteEventLog(c.message);
        const QByteArray log = Log();
        EXPECT_TRUE(log.endsWith(c.ending)) << log.constData();
        // In front of the version: the date, two blanks and the time.
        const QList<QByteArray> date_time = log.left(log.size() - c.ending.size()).split(' ');
        ASSERT_GE(date_time.size(), 3);
        EXPECT_FALSE(date_time.first().isEmpty());
        EXPECT_EQ(log.left(log.size() - c.ending.size()).count("  "), 1);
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
        {"4.1", "4.1"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_version.toStdString());
        EXPECT_EQ(MakeVersionText(c.file_version), c.text);
    }
}

}  // namespace
