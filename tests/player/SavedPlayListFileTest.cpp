/*
 * Checks the saved play list format and the M3U file beside it, both as bytes on disk and as
 * parsed text. A saved list is one header line followed by one track key per line, and the reader
 * is lenient: it returns the keys it finds and reports a bad header or a skipped line separately,
 * so that a caller can decide whether the file may be written back. The tables feed the parsers
 * directly, while the round trips go through a scratch folder.
 */
#include "player/M3uFile.h"
#include "player/SavedPlayListFile.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedPlayListFileTest, ListsWrittenAreReadBackByteForByte) {
    ScratchDir scratch;
    const QString path = scratch.file("Party.vll");
    // The header's fields are written in this order after a leading 0: time, track count, repeat,
    // shuffle, each ended by a tab. Time and count are texts stored as given, not worked out from
    // the keys.
    WriteSavedPlayList(path, {"3:20", "2", true, false}, {"12345K0", "-1K1"});
    EXPECT_EQ(scratch.read("Party.vll"), QByteArray("0\t3:20\t2\t1\t0\t\r\n"
                                                    "12345K0\r\n"
                                                    "-1K1\r\n"));
    const SavedPlayListContents read = ReadSavedPlayList(path);
    EXPECT_TRUE(read.header_problem.isEmpty());
    EXPECT_TRUE(read.read_whole);
    EXPECT_EQ(read.header.total_time, "3:20");
    EXPECT_EQ(read.header.track_count, "2");
    EXPECT_TRUE(read.header.repeat);
    EXPECT_FALSE(read.header.shuffle);
    EXPECT_EQ(read.key_lines, (QStringList{"12345K0", "-1K1"}));

    // The companion keeps the folder and base name and changes only the extension, which is what
    // ties the two files of a list together.
    const QString m3u = CompanionPath(path, M3uExtension);
    EXPECT_EQ(m3u, scratch.file("Party.m3u"));
    const QStringList paths{"/music/Ana - Dew.mp3", QString::fromUtf8("/music/Caf\u00e9 \u00e0 Paris.mp3")};
    WriteM3uFile(m3u, paths);
    EXPECT_EQ(scratch.read("Party.m3u"), ("/music/Ana - Dew.mp3\r\n" + paths[1] + "\r\n").toUtf8());
    EXPECT_EQ(ReadM3uFile(m3u), paths);
}

// The first line is taken as the header whatever it holds, so a key standing there is lost as a
// key: "12345K", "L" leaves one key. A header that is not sound leaves both switches off, even if
// one of its flags is readable, as in the "yes" row, where shuffle is 1.
TEST(SavedPlayListFileTest, HeadersAreReadWhateverTheirState) {
    const struct {
        const char* name;
        QStringList lines;
        bool sound, old_separators, repeat, shuffle;
        int keys;
    } cases[] = {
        {"tabs", {"0\t1:02\t1\t0\t1\t", "K"}, true, false, false, true, 1},
        {"older bars", {"0|1:02|1|1|1|", "K"}, true, true, true, true, 1},
        {"no end tab", {"0\t1:02\t1\t1\t0", "K"}, true, false, true, false, 1},
        {"empty displays", {"0\t\t\t0\t0\t"}, true, false, false, false, 0},
        {"cut short", {"0\t1:02\t1\t", "K", "L"}, false, false, false, false, 2},
        {"a key in place of the header", {"12345K", "L"}, false, false, false, false, 1},
        {"switches not flags", {"0\t1:02\t1\tyes\t1\t"}, false, false, false, false, 0},
        {"empty file", {}, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SavedPlayListContents read = ParseSavedPlayList(c.lines);
        EXPECT_EQ(read.header_problem.isEmpty(), c.sound) << read.header_problem.toStdString();
        EXPECT_EQ(read.old_separators, c.old_separators);
        EXPECT_EQ(read.header.repeat, c.repeat);
        EXPECT_EQ(read.header.shuffle, c.shuffle);
        EXPECT_EQ(read.key_lines.size(), c.keys);
        if (c.old_separators) {
            // The header line is handed back with tabs in place of the bars, ready to be written
            // in the present form.
            EXPECT_EQ(read.header_line, "0\t1:02\t1\t1\t1\t");
        }
    }
}

// Cleaning makes letters upper case and drops what is not an ASCII letter or digit. A minus is
// kept only at the front: "-1ABC" stays whole, but " 1 2-3\r" becomes "123".
TEST(SavedPlayListFileTest, KeyLinesAreCleanedToTheirKey) {
    const struct {
        QString line, key;
    } cases[] = {
        {"12345ABC", "12345ABC"},     {"12345ABC\t", "12345ABC"}, {"12345abc", "12345ABC"},
        {" 1 2-3\r", "123"},          {"-1ABC", "-1ABC"},         {QString::fromUtf8("9\u00e9Z"), "9Z"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(CleanKeyLine(c.line), c.key);
    }
    // Hours are left out when they are zero, the first part loses its leading zero, and a time of
    // nothing gives an empty text.
    EXPECT_EQ(SavedListTimeText("00:03:20"), "3:20");
    EXPECT_EQ(SavedListTimeText("01:00:05"), "1:00:05");
    EXPECT_EQ(SavedListTimeText("00:00:00"), "");
}

// The X line is one byte over the limit. Reading goes on after it, so K2 is still found, and
// read_whole is the only sign that the keys are incomplete.
TEST(SavedPlayListFileTest, AnOverlongLineIsLeftOutAndMarksTheFileAsNotReadWhole) {
    ScratchDir scratch;
    const QString path = scratch.write("Long.vll", "0\t1:00\t2\t0\t0\t\r\nK1\r\n" +
                                                       QByteArray(MaxSavedPlayListLineBytes + 1, 'X') + "\r\nK2\r\n");
    const SavedPlayListContents read = ReadSavedPlayList(path);
    EXPECT_FALSE(read.read_whole);
    EXPECT_EQ(read.key_lines, (QStringList{"K1", "K2"}));
}

// Relative entries are resolved against the base folder, with backslashes read as slashes, so
// "..\other\c.mp3" in /lists is /other/c.mp3. A file URL is percent-decoded and an http one is
// left out. A drive letter has no special meaning and makes a relative path.
TEST(SavedPlayListFileTest, M3uEntriesAreTheLocalFilesTheyName) {
    const QString base = "/lists";
    // The encoding is chosen for the whole file: by its byte-order mark, else UTF-8, else
    // Windows-1252 if the bytes are not valid UTF-8. The UTF-16 rows give their length because a
    // plain literal would end at its first zero byte; the seven-byte one ends in half a letter,
    // which is dropped.
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList paths;
    } cases[] = {
        {"absolute and relative paths", "/music/a.mp3\r\nsub/b.mp3\r\n..\\other\\c.mp3\r\n",
         {"/music/a.mp3", "/lists/sub/b.mp3", "/other/c.mp3"}},
        {"comments and blank lines", "#EXTM3U\n#EXTINF:123,Ana - Dew\n\n   \n/m/a.mp3\n", {"/m/a.mp3"}},
        {"URLs", "file:///m/a%20b.mp3\nhttp://radio.example/stream\nC:\\Music\\x.mp3\n",
         {"/m/a b.mp3", "/lists/C:/Music/x.mp3"}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF/m/caf\xC3\xA9.mp3\n", {QString::fromUtf8("/m/caf\u00e9.mp3")}},
        {"Windows-1252", "/m/caf\xE9.mp3\r\n/m/ok.mp3\r\n", {QString::fromUtf8("/m/caf\u00e9.mp3"), "/m/ok.mp3"}},
        {"UTF-16 little-endian", QByteArray("\xFF\xFE/\0m\0/\0\xE9\0\r\0\n\0", 14), {QString::fromUtf8("/m/\u00e9")}},
        {"UTF-16 big-endian cut in a letter", QByteArray("\xFE\xFF\0/\0x\0", 7), {"/x"}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseM3u(c.bytes, base), c.paths);
    }
}

}  // namespace
