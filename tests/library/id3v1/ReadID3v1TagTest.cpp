/*
 * Checks ReadID3v1Tag against files made of filler and hand-built blocks, and the two text helpers
 * on plain strings. Each file is read into an info object that already claims to hold a tag, so
 * the flags must be set by the read itself. Texts are compared after TidyTagText, because the
 * reader leaves zero bytes inside them.
 */
#include "library/id3v1/TrackTag.h"

#include "ID3v1Fixtures.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Filler without any TAG or EXT marker, so the blocks behind it are the only ones to find.
const QByteArray kAudio(1000, char(0x55));

TEST(ReadID3v1Tag, ReadsBlocks) {
    struct Case {
        const char* name;
        QByteArray file;
        bool result;
        QString title, artist, album, year, comment, track, genre;
    };
    // Exactly 30 characters fill the title field, so the EXT part follows without a gap:
    // "titleand". A shorter text is filled up to its field width first, as "Artist" with 24
    // blanks.
    const QByteArray thirty_title = "Thirty characters of the title";
    // Byte 126 gives the track if it is not zero, otherwise byte 125 does: 'a' alone reads as 97,
    // while 5 and 9 read as 09. Numbers above 99 become 00. Blanks in all three bytes 124 to 126
    // are padding and give 00, but a blank behind 'x' and a zero is track 32. Without title,
    // artist and album the result is false and the track stays empty, though year, comment and
    // genre are filled.
    const Case cases[] = {
        {"plain v1.1", kAudio + ID3v1Block({"Title", "Artist", "Album", "1999", "Comment", 0, 0, 7, 17}),
         true, "Title", "Artist", "Album", "1999", "Comment", "07", "17"},
        {"padding blanks trimmed", kAudio + ID3v1Block({"  Title  ", "Artist   ", "", " 99 ", " c ", 0, 0, 12, 0}),
         true, "Title", "Artist", "", "99", "c", "12", "0"},
        {"byte 125 alone is the track", kAudio + ID3v1Block({"T", "", "", "", "", 0, 'a', 0, 1}),
         true, "T", "", "", "", "", "97", "1"},
        {"both track bytes: byte 126", kAudio + ID3v1Block({"T", "", "", "", "", 0, 5, 9, 1}),
         true, "T", "", "", "", "", "09", "1"},
        {"three blanks", kAudio + ID3v1Block({"T", "", "", "", "", ' ', ' ', ' ', 1}),
         true, "T", "", "", "", "", "00", "1"},
        {"a blank track behind text", kAudio + ID3v1Block({"T", "", "", "", "", 'x', 0, ' ', 1}),
         true, "T", "", "", "", "x", "32", "1"},
        {"track above 99", kAudio + ID3v1Block({"T", "", "", "", "", 0, 0, 200, 1}),
         true, "T", "", "", "", "", "00", "1"},
        {"Windows-1252 text", kAudio + ID3v1Block({"Caf\xe9 \x80", "", "", "", "", 0, 0, 1, 1}),
         true, QString::fromUtf8("Café €"), "", "", "", "", "01", "1"},
        {"EXT continues 30-character texts", kAudio +
             ExtBlock("and twelve more", "Artist end", "Album end", "Comment end") +
             ID3v1Block({thirty_title, "Artist", "Album", "", "Comment", 0, 0, 3, 2}),
         true, "Thirty characters of the titleand twelve more", QString("Artist") + QString(24, ' ') + "Artist end",
         QString("Album") + QString(25, ' ') + "Album end", "", QString("Comment") + QString(21, ' ') + "Comment end", "03", "2"},
        {"no title, artist or album", kAudio + ID3v1Block({"", "", "", "2001", "Just a comment", 0, 0, 4, 9}),
         false, "", "", "", "2001", "Just a comment", "", "9"},
        {"no TAG", kAudio + QByteArray(128, 'x'), false, "", "", "", "", "", "", ""},
        {"shorter than a block", QByteArray("TAG short"), false, "", "", "", "", "", "", ""},
        {"a block and nothing in front", ID3v1Block({"Only", "", "", "", "", 0, 0, 1, 1}),
         true, "Only", "", "", "", "", "01", "1"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three values set here are wrong for the failing cases, which must bring them back to
        // 0 and false.
        TMyMpegInfo info;
        info.TagKind = 7;
        info.HasID3v1 = true;
        info.TagRead = true;
        EXPECT_EQ(ReadID3v1Tag(dir.write("t.mp3", c.file), info), c.result);
        // Zero bytes inside a text stay; TidyTagText makes blanks of them later.
        EXPECT_EQ(TidyTagText(info.Title), c.title);
        EXPECT_EQ(TidyTagText(info.Artist), c.artist);
        EXPECT_EQ(TidyTagText(info.Album), c.album);
        EXPECT_EQ(info.Year, c.year);
        EXPECT_EQ(TidyTagText(info.Comment), c.comment);
        EXPECT_EQ(info.TrackNo, c.track);
        EXPECT_EQ(info.Genre, c.genre);
        EXPECT_EQ(info.TagKind, c.result ? 1 : 0);
        EXPECT_EQ(info.TagRead, c.result);
        EXPECT_EQ(info.HasID3v1, c.result);
    }
}

TEST(ReadID3v1Tag, MissingFileGivesFalse) {
    ScratchDir dir;
    TMyMpegInfo info;
    info.HasID3v1 = true;
    // HasID3v1 was true before the call, so a file that cannot be opened must clear it too.
    EXPECT_FALSE(ReadID3v1Tag(dir.file("missing.mp3"), info));
    EXPECT_FALSE(info.HasID3v1);
}

TEST(TagText, TidiesAndBlanks) {
    struct Case {
        QString in, tidy, blanks;
    };
    // Both helpers trim the ends and make a blank of a tab, but only TidyTagText does the same
    // with the bytes 0 and 1. A trailing underscore becomes a blank and is then trimmed. The
    // literal is split before "c" because \x01c would be read as one hex escape, and the length 3
    // keeps the zero byte inside the string.
    const Case cases[] = {
        {QString("  a\tb\x01" "c  "), "a b c", QString("a b\x01" "c")},
        {QString::fromLatin1("x\0y", 3), "x y", QString::fromLatin1("x\0y", 3)},
        {"Some_Artist_Name_", "Some_Artist_Name_", "Some Artist Name"},
        {QString("\n\r"), "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(TidyTagText(c.in), c.tidy);
        EXPECT_EQ(UnderscoresToBlanks(c.in), c.blanks);
    }
}

} // namespace
