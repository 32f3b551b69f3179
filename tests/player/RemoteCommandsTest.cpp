// The command file's lines as commands, and the file taken over from its writers.
#include "player/RemoteCommands.h"

#include "platform/AppendFile.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Kind = RemoteCommand::Kind;

// Builds the expected command for a table row. A row names only the fields its line should set and
// the rest stay at their defaults, so a parser that also set an unrelated field, such as a percent
// on a key command, would not match.
RemoteCommand Make(Kind kind, int percent = 0, bool on = false, QString prefix = {}, int key = 0, bool ctrl = false,
                   bool alt = false, bool shift = false) {
    RemoteCommand c;
    c.kind = kind;
    c.percent = percent;
    c.on = on;
    c.prefix = std::move(prefix);
    c.virtual_key = key;
    c.ctrl = ctrl;
    c.alt = alt;
    c.shift = shift;
    return c;
}

// Each row is parsed on its own and compared as a whole command. Percentages are held to 0 to 100,
// so 150 and a number too big for an integer both give 100, and -5 gives 0. A VOL with a missing
// or malformed number gives Nothing and does not fall back to the key V. Other text falls back to
// its first letter or digit: RNX is the key R, and F13 and F01 are the key F, while F8 and F12 are
// function keys. Modifier signs may stand in any order and are kept even when no key follows, as
// in "^".
TEST(RemoteCommandLine, EachFormGivesItsCommand) {
    const struct {
        const char* line;
        RemoteCommand command;
    } cases[] = {
        {"VOL 40", Make(Kind::Volume, 40)},
        {"vol150", Make(Kind::Volume, 100)},
        {"VOL -5", Make(Kind::Volume, 0)},
        {"VOL 99999999999999999999", Make(Kind::Volume, 100)},
        {"VOL", Make(Kind::Nothing)},
        {"VOL x1", Make(Kind::Nothing)},
        {"VOL 1 2", Make(Kind::Nothing)},
        {"POS 150", Make(Kind::Position, 100)},
        {" pos 25 ", Make(Kind::Position, 25)},
        {"LOADPL ", Make(Kind::LoadLists)},
        {"LOADPL 05", Make(Kind::LoadLists, 0, false, "05")},
        {"loadpl party", Make(Kind::LoadLists, 0, false, "PARTY")},
        {"RN", Make(Kind::Repeat, 0, true)},
        {"rf", Make(Kind::Repeat, 0, false)},
        {"SN", Make(Kind::Shuffle, 0, true)},
        {"SF", Make(Kind::Shuffle, 0, false)},
        {"^P", Make(Kind::Key, 0, false, {}, 'P', true)},
        {"#@^q", Make(Kind::Key, 0, false, {}, 'Q', true, true, true)},
        {"F8", Make(Kind::Key, 0, false, {}, 0x77)},
        {"F12", Make(Kind::Key, 0, false, {}, 0x7B)},
        {"F13", Make(Kind::Key, 0, false, {}, 'F')},
        {"F01", Make(Kind::Key, 0, false, {}, 'F')},
        {"7", Make(Kind::Key, 0, false, {}, '7')},
        {"RNX", Make(Kind::Key, 0, false, {}, 'R')},
        {"", Make(Kind::Nothing)},
        {"^", Make(Kind::Nothing, 0, false, {}, 0, true)},
        {"+-*", Make(Kind::Nothing)},
        {"\xc3\xa9t\xc3\xa9", Make(Kind::Nothing)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseCommandLine(QString::fromUtf8(c.line)), c.command);
    }
}

TEST(RemoteCommandLine, LinesSplitAtAnyLineEndAndOverlongOnesAreLeftOut) {
    QStringList skipped;
    // The sample mixes CR LF, LF and a lone CR, and its X line is one byte over the limit. The
    // single \xe9 byte is not valid UTF-8, yet it must still come through as a line.
    const QByteArray bytes = "F8\r\nVOL 5\nRN\r" + QByteArray(kMaxCommandLineBytes + 1, 'X') + "\r\n\xe9\r\n";
    EXPECT_EQ(SplitCommandLines(bytes, &skipped), (CommandLines{"F8", "VOL 5", "RN", "\xe9"}));
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_TRUE(skipped[0].startsWith("XXXX"));
    // CR LF counts as one line end, but CR CR as two, hence the empty line between a and b. The
    // text after the last line end is empty and adds no further line.
    EXPECT_EQ(SplitCommandLines("a\r\rb\n\r\n"), (CommandLines{"a", "", "b", ""}));
}

class CommandFileInboxTest : public ::testing::Test {
protected:
    // The slash at the end is needed because file names are joined on directly, as in Folder() +
    // "CmdList".
    QString Folder() const { return scratch_.path() + "/"; }
    // A failed ASSERT here leaves only this helper, so the calling test records the failure and
    // carries on.
    void Append(const QString& path, const QByteArray& bytes) const { ASSERT_TRUE(AppendFile(path).Append(bytes)); }

    ScratchDir scratch_;
};

// Plays both sides of the hand-over in one thread: the test appends as the writer, and Take moves
// the command file to the taken name before its lines are given out.
TEST_F(CommandFileInboxTest, EachLineIsTakenOnceAndNothingWrittenMeanwhileIsLost) {
    CommandFileInbox inbox(Folder());
    QString error;
    EXPECT_FALSE(inbox.HasNew());
    // With no file at all, Take succeeds with an empty list. An empty optional is kept for a
    // refusal, so callers can tell the two apart.
    ASSERT_EQ(inbox.Take(&error), CommandLines());

    Append(inbox.FilePath(), "F8\r\nVOL 40\r\n");
    ASSERT_TRUE(inbox.HasNew());
    EXPECT_EQ(inbox.Take(&error), (CommandLines{"F8", "VOL 40"}));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(inbox.FilePath())) << "taken over";

    // A writer that still had the old file open; and a new file made after the take.
    Append(inbox.TakenPath(), "RN\r\n");
    Append(inbox.FilePath(), "SF\r\n");
    ASSERT_TRUE(inbox.HasNew());
    // Take first reads what was added to the taken file since the last take, so F8 and VOL 40 do
    // not come back, and then the new command file. The older writer's line therefore runs first.
    EXPECT_EQ(inbox.Take(&error), (CommandLines{"RN", "SF"})) << "the late line and the new file, none twice";
    EXPECT_EQ(inbox.Take(&error), CommandLines()) << "the taken file is looked at once more, then removed";
    EXPECT_FALSE(inbox.HasNew());
    EXPECT_FALSE(QFileInfo::exists(inbox.TakenPath()));
}

// The taken file is there before this inbox exists. That makes it an earlier run's, unlike the
// file in the test above, which the same inbox had taken itself and read on from.
TEST_F(CommandFileInboxTest, AFileTakenByAnEarlierRunNeverRunsAgainAndAHugeFileIsCut) {
    Append(Folder() + "CmdList.taken", "^P\r\n");
    QByteArray huge;
    // Stops at the first size above the limit, so the file is too long by no more than one
    // seven-byte line.
    while (huge.size() <= CommandFileInbox::kMaxTakeBytes)
        huge += "VOL 1\r\n";
    Append(Folder() + "CmdList", huge);
    CommandFileInbox inbox(Folder());
    QString error;
    const std::optional<CommandLines> lines = inbox.Take(&error);
    ASSERT_TRUE(lines.has_value());
    EXPECT_FALSE(lines->contains("^P")) << "the earlier run's file is dropped";
    EXPECT_LT(lines->size(), huge.count('\n'));
    EXPECT_TRUE(error.contains("earlier run")) << error.toStdString();
    EXPECT_TRUE(error.contains("too long")) << error.toStdString();
    EXPECT_EQ(inbox.Take(&error), CommandLines()) << "the cut rest is not read later";
}

TEST_F(CommandFileInboxTest, AnOverlongLineIsSkippedToItsEndAndTheLinesAfterItRun) {
    // The first length is just over the line limit. The second is longer than a whole take may be,
    // so skipping has to reach the line's end even there and must not be reported as a cut file.
    for (const qint64 length : {qint64(kMaxCommandLineBytes) + 1, CommandFileInbox::kMaxTakeBytes + 70000}) {
        SCOPED_TRACE(length);
        CommandFileInbox inbox(Folder());
        // SF has no line end and still counts as a line.
        Append(inbox.FilePath(), "F8\r\n" + QByteArray(length, '\x01') + "\r\nRN\r\nSF");
        QString error;
        EXPECT_EQ(inbox.Take(&error), (CommandLines{"F8", "RN", "SF"}));
        EXPECT_TRUE(error.contains("too long was skipped: \\x01\\x01")) << error.toStdString();
        EXPECT_FALSE(error.contains("rest was dropped")) << error.toStdString();
        // This also clears the taken file away before the next length starts a new inbox in the
        // same folder.
        EXPECT_EQ(inbox.Take(&error), CommandLines());
    }
}

TEST_F(CommandFileInboxTest, OnlyARegularFileIsTakenAndNothingElseIsEverWaitedOn) {
    CommandFileInbox inbox(Folder());
    QString error;
    // Opening a FIFO for reading normally blocks until a writer comes, so an inbox that opened it
    // that way would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(inbox.FilePath()).constData(), 0600), 0);
    // HasNew reports that something has the command file's name. Whether it can be read is left to
    // Take.
    ASSERT_TRUE(inbox.HasNew());
    EXPECT_FALSE(inbox.Take(&error).has_value());
    EXPECT_TRUE(error.contains("no regular file")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(inbox.FilePath()).exists()) << "left alone";
    ASSERT_TRUE(QFile::remove(inbox.FilePath()));

    ASSERT_TRUE(QDir().mkdir(inbox.FilePath()));
    EXPECT_FALSE(inbox.Take(&error).has_value());
    EXPECT_TRUE(error.contains("no regular file")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(inbox.FilePath()).isDir());
    ASSERT_TRUE(QDir().rmdir(inbox.FilePath()));

    // A FIFO put in place of the taken file is refused at once as well.
    Append(inbox.FilePath(), "F8\r\n");
    ASSERT_EQ(inbox.Take(&error), (CommandLines{"F8"}));
    // After a take the inbox still means to look at the taken file once more, so the next Take
    // goes to this path although no new command file exists.
    ASSERT_TRUE(QFile::remove(inbox.TakenPath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(inbox.TakenPath()).constData(), 0600), 0);
    EXPECT_FALSE(inbox.Take(&error).has_value());
    EXPECT_TRUE(error.contains("Not a regular file")) << error.toStdString();
}

}  // namespace
