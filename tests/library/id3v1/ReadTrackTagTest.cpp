/*
 * Checks how ReadTrackTag chooses between ID3v1 and ID3v2 values and normalises them, and which
 * values TagFitsID3v1 accepts. Test files are put together from ID3v2Builder output, filler and an
 * ID3v1 block, then read into a TMyMpegInfo that ExpectTags compares field by field. Genre numbers
 * are looked up in the global ID3GenreNames, so each test holds a ShippedGenres object while it
 * runs; that object puts the former list back at the end.
 */
#include "library/id3v1/TrackTag.h"

#include "ID3v1Fixtures.h"
#include "ID3v2Builder.h"
#include "ShippedGenres.h"
#include "library/QtPrinters.h"
#include "library/id3v1/GenreLists.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Filler that holds neither an ID3 nor a TAG marker, so a case has just the tags it adds.
const QByteArray kAudio(600, char(0x55));

// The cases fill this by position, so the order matters: the album artist comes first, and the
// track and comment stand before genre and year.
struct Tags {
    QString album_artist, artist, album, title, track, comment, genre, year;
};

// Uses EXPECT rather than ASSERT, so one run shows each field that differs. The caller's
// SCOPED_TRACE tells which case it was.
void ExpectTags(const TMyMpegInfo& info, const Tags& t) {
    EXPECT_EQ(info.AlbumArtist, t.album_artist);
    EXPECT_EQ(info.Artist, t.artist);
    EXPECT_EQ(info.Album, t.album);
    EXPECT_EQ(info.Title, t.title);
    EXPECT_EQ(info.TrackNo, t.track);
    EXPECT_EQ(info.Comment, t.comment);
    EXPECT_EQ(info.Genre, t.genre);
    EXPECT_EQ(info.Year, t.year);
}

// The two tags are not mixed field by field. Once the ID3v2 tag supplies a value, its missing
// frames read as empty even where the ID3v1 block has text; HasID3v1 still tells that the block
// exists. An ID3v2 tag with no usable frame also empties the values, but the kind stays 1 and the
// result true.
TEST(ReadTrackTag, CombinesTagsAndNormalisesValues) {
    ShippedGenres genres;
    struct Case {
        const char* name;
        const char* file_name;
        QByteArray file;
        bool result;
        int kind;
        bool has_id3v1;
        Tags tags;
    };
    const QByteArray v1 = ID3v1Block({"V1 Title", "V1 Artist", "V1 Album", "1990", "v1 comment", 0, 0, 4, 17});
    // The album artist is a copy of the artist unless the comment starts with @: "@The Band" gives
    // "The Band" and the comment keeps its @. Of two comments the one without a description is
    // taken, whatever its language. A TRCK that is no number, such as "seven", is replaced by the
    // digits that start the file name, 07. Genre "(17)" becomes Rock, and "(200)", past the 148
    // entries, becomes Other.
    const Case cases[] = {
        {"ID3v1 only", "a.mp3", kAudio + v1, true, 1, true,
         {"V1 Artist", "V1 Artist", "V1 Album", "V1 Title", "04", "v1 comment", "Rock", "1990"}},
        {"ID3v2 wins, missing frames read empty", "a.mp3",
         ID3v2Builder().Text("TIT2", "V2 Title").Build() + kAudio + v1, true, 2, true,
         {"", "", "", "V2 Title", "", "", "", ""}},
        {"ID3v2 only, comment of any language", "a.mp3",
         ID3v2Builder().Text("TPE1", "Artist").Text("TALB", "Album").Text("TRCK", "9").Text("TYER", "2004")
                 .Text("TCON", "(17)").Comment("other", "eng", "described").Comment("A note", "deu").Build() + kAudio,
         true, 2, false, {"Artist", "Artist", "Album", "", "9", "A note", "Rock", "2004"}},
        {"album artist behind @", "a.mp3",
         ID3v2Builder().Text("TPE1", "Guest").Comment("@The Band").Build() + kAudio, true, 2, false,
         {"The Band", "Guest", "", "", "", "@The Band", "", ""}},
        {"track number from the file name", "07 Song.mp3",
         ID3v2Builder().Text("TIT2", "Song").Text("TRCK", "seven").Build() + kAudio, true, 2, false,
         {"", "", "", "Song", "07", "", "", ""}},
        {"genre texts", "a.mp3", ID3v2Builder().Text("TIT2", "T").Text("TCON", "Trip Hop Special").Build() + kAudio,
         true, 2, false, {"", "", "", "T", "", "", "Trip Hop Special", ""}},
        {"genre number past the list", "a.mp3", ID3v2Builder().Text("TIT2", "T").Text("TCON", "(200)").Build() + kAudio,
         true, 2, false, {"", "", "", "T", "", "", "Other", ""}},
        {"zero bytes before an EXT part become blanks", "a.mp3",
         kAudio + ExtBlock("more", "", "", "") + ID3v1Block({"Title", "", "", "", "", 0, 0, 0, 255}), true, 1, true,
         {"", "", "", "Title" + QString(25, ' ') + "more", "00", "", "", ""}},
        {"empty ID3v2 tag wipes ID3v1 values", "a.mp3", ID3v2Builder().Text("TXXX", "x").Build() + kAudio + v1,
         true, 1, true, {"", "", "", "", "", "", "", ""}},
        {"no tags", "a.mp3", kAudio, false, 0, false, {}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMyMpegInfo info;
        // Old contents must not survive a read, not even in the case without tags, which expects
        // empty fields.
        info.Title = "stale";
        info.AlbumArtist = "stale";
        // The file name is part of the case because the track number may be taken from it.
        EXPECT_EQ(ReadTrackTag(dir.write(c.file_name, c.file), info), c.result);
        EXPECT_EQ(info.TagKind, c.kind);
        EXPECT_EQ(info.TagRead, c.result);
        EXPECT_EQ(info.HasID3v1, c.has_id3v1);
        ExpectTags(info, c.tags);
    }
}

// Tags as taggers in the wild write them.
TEST(ReadTrackTag, ReadsRealWorldTags) {
    ShippedGenres genres;
    struct Case {
        const char* name;
        QByteArray file;
        Tags tags;
    };
    // Encoding byte 1 (UTF-16), the language, a two-byte terminator for the empty description,
    // then FF FE and "Note" in little-endian order: 1 + 3 + 2 + 2 + 8 = 16 bytes. The length is
    // given because the zeros would end the string, and the literal is split after \x01 because
    // the "e" of "eng" is a hex digit.
    const QByteArray no_bom_comment = QByteArray("\x01" "eng" "\0\0" "\xFF\xFE" "N\0o\0t\0e\0", 16);
    // "3/11" keeps the part before the slash, and TDRC gives its first four characters only where
    // TYER is missing. In "(17)Punk" the number decides and gives Rock, while "(RX)" has no number
    // and stays as it is. Frames in front of a garbage id still count. The v2.2 case has a
    // 300-byte picture between the texts, which must be skipped by its three-byte size to reach
    // the album. Digits after \0 stand in a literal of their own, or they would join the octal
    // escape.
    const Case cases[] = {
        {"track N/M", ID3v2Builder().Text("TIT2", "T").Text("TRCK", "3/11").Build() + kAudio,
         {"", "", "", "T", "3", "", "", ""}},
        {"v2.4 year in TDRC only", ID3v2Builder().Text("TIT2", "T").Text("TDRC", "2004-05-06T07:08").Build(0, 4) + kAudio,
         {"", "", "", "T", "", "", "", "2004"}},
        {"TYER before TDRC", ID3v2Builder().Text("TIT2", "T").Text("TDRC", "2004").Text("TYER", "1999").Build() + kAudio,
         {"", "", "", "T", "", "", "", "1999"}},
        {"genre number with its name", ID3v2Builder().Text("TIT2", "T").Text("TCON", "(3)Dance").Build() + kAudio,
         {"", "", "", "T", "", "", "Dance", ""}},
        {"genre number with another name", ID3v2Builder().Text("TIT2", "T").Text("TCON", "(17)Punk").Build() + kAudio,
         {"", "", "", "T", "", "", "Rock", ""}},
        {"genre refinement stays", ID3v2Builder().Text("TIT2", "T").Text("TCON", "(RX)").Build() + kAudio,
         {"", "", "", "T", "", "", "(RX)", ""}},
        {"ID3v1 genre 255 is none", kAudio + ID3v1Block({"T", "", "", "", "", 0, 0, 0, 255}),
         {"", "", "", "T", "00", "", "", ""}},
        {"UTF-16 comment whose empty description has no mark",
         ID3v2Builder().Text("TIT2", "T").Frame("COMM", no_bom_comment).Build() + kAudio,
         {"", "", "", "T", "", "Note", "", ""}},
        {"a garbage frame id ends the tag",
         ID3v2Builder().Text("TIT2", "Title").Text("TPE1", "Artist").Frame("\x01x!?", "junk").Build() + kAudio,
         {"Artist", "Artist", "", "Title", "", "", "", ""}},
        {"v2.4 extended-header flag without the header",
         ID3v2Builder().Text("TIT2", "Title").Text("TALB", "Album").Build(100, 4, 0x40) + kAudio,
         {"", "", "Album", "Title", "", "", "", ""}},
        {"v2.2 text frames and comment",
         ID3v2Builder().Frame("TT2", QByteArray("\0Title", 6)).Frame("TP1", QByteArray("\0Artist", 7))
                 .Frame("PIC", QByteArray(300, char(0xFF))).Frame("TAL", QByteArray("\0Album", 6))
                 .Frame("TYE", QByteArray("\0" "1999", 5)).Frame("TRK", QByteArray("\0" "5/9", 4))
                 .Frame("TCO", QByteArray("\0(17)", 5)).Frame("COM", QByteArray("\0engd\0Note", 11))
                 .Frame("COM", QByteArray("\0eng\0Plain", 10)).Build(50, 2) + kAudio,
         {"Artist", "Artist", "Album", "Title", "5", "Plain", "Rock", "1999"}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMyMpegInfo info;
        EXPECT_TRUE(ReadTrackTag(dir.write("a.mp3", c.file), info));
        ExpectTags(info, c.tags);
    }
}

// Genre numbers come from the file and may be negative, too large for an integer or past the end
// of the list, so none may be used as an index unchecked.
TEST(ReadTrackTag, GenreNumbersNeverReadPastTheList) {
    ShippedGenres genres;
    struct Case {
        QStringList list;
        QString tag_genre, expected;
    };
    // A copy, because the loop overwrites the global list for each case.
    const QStringList full = ID3GenreNames;
    // With the full list a number outside 0 to 147 gives Other, also when it overflows. The short
    // and empty lists have no Other at index 12, and there the bare number is the result: "(17)"
    // gives "17".
    const Case cases[] = {
        {full, "17", "Rock"},
        {full, "(17)", "Rock"},
        {full, "(-1)", "Other"},
        {full, "(999999999999999999999)", "Other"},
        {{"Blues", "Classic Rock"}, "(1)", "Classic Rock"},
        {{"Blues", "Classic Rock"}, "(17)", "17"},
        {{}, "(12)", "12"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag_genre.toStdString());
        ID3GenreNames = c.list;
        TMyMpegInfo info;
        // The tag is the whole file here; its values are read although no audio follows.
        ASSERT_TRUE(ReadTrackTag(dir.write("g.mp3", ID3v2Builder().Text("TIT2", "T").Text("TCON", c.tag_genre).Build()),
                                 info));
        EXPECT_EQ(info.Genre, c.expected);
    }
}

TEST(TagFitsID3v1, TellsWhetherTheBlockHoldsTheValues) {
    ShippedGenres genres;
    struct Case {
        const char* name;
        QString title, comment, genre;
        bool fits;
    };
    // The limits are 30 characters for the title and 28 for the comment, which leaves two bytes
    // for the track. The list has 148 entries, so 147 is the last number that fits. An empty or
    // unknown genre does not fit, since the single genre byte could not give it back. Characters
    // count as fitting when Windows-1252 has them, as it has the euro sign but no Cyrillic.
    const Case cases[] = {
        {"short values, genre name", "Title", "Comment", "rock", true},
        {"genre number", "Title", "", "147", true},
        {"30-character title", QString(30, 'x'), "", "Rock", true},
        {"31-character title", QString(31, 'x'), "", "Rock", false},
        {"28-character comment", "T", QString(28, 'c'), "Rock", true},
        {"29-character comment", "T", QString(29, 'c'), "Rock", false},
        {"genre number past the list", "T", "", "148", false},
        {"negative genre number", "T", "", "-1", false},
        {"unknown genre name", "T", "", "Nu Skiffle", false},
        {"empty genre", "T", "", "", false},
        {"Windows-1252 text", QString::fromUtf8("Café €"), "", "Rock", true},
        {"text Windows-1252 cannot hold", QString::fromUtf8("Кино"), "", "Rock", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMyMpegInfo info;
        info.Title = c.title;
        // Artist and album stay short, so the title, comment or genre of the case alone decides
        // the result.
        info.Artist = "Artist";
        info.Album = "Album";
        info.Comment = c.comment;
        info.Genre = c.genre;
        EXPECT_EQ(TagFitsID3v1(info), c.fits);
    }
}

} // namespace
