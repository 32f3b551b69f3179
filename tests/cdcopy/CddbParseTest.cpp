/*
 * Checks the text side of a CDDB lookup with tables of cases and no network: from a disc's track
 * table to its ID and query line, and from reply text back to categories, titles and tracks. The
 * reply reader is tested on raw bytes, since it must decide where a reply ends before a parser can
 * use the text. The parser tests take finished strings, and the entry test uses the canned
 * CddbTestEntry that the scripted server's header provides. The tests share no state, so their
 * order does not matter.
 */
#include "cdcopy/cddb/CddbDiscId.h"
#include "cdcopy/cddb/CddbParse.h"
#include "cdcopy/cddb/CddbReplyReader.h"
#include "CddbScriptedServer.h"

#include <gtest/gtest.h>

namespace {

TEST(CddbDiscIdTest, CountsEveryTrackOfTheTableDataTracksToo) {
    // Each track is start frame, length in frames, audio flag, at 75 frames a second. The starts
    // 150, 18000 and 36000 are seconds 2, 240 and 480, whose digit sums 2 + 6 + 12 give 20, hex
    // 14. The lengths total 55850 frames, 744 whole seconds, hex 02E8. With the track count 03
    // that makes 1402E803.
    const CddbToc three{{{150, 17850, true}, {18000, 18000, true}, {36000, 20000, true}}};
    CddbToc enhanced = three;
    // The third track ends at frame 56000, so this one leaves a gap of 11400 frames. The expected
    // 1144 seconds (hex 0478) is the total of the track lengths, 85850 frames; measuring from the
    // first start to the last end would give 1296.
    enhanced.tracks << CddbToc::Track{67400, 30000, false};
    // A data track first, as on a mixed-mode disc.
    const CddbToc mixed{{{150, 300, false}, {450, 1500, true}, {1950, 2340, true}}};
    // Same table with every audio flag off: the expected ID and query are those of the audio disc,
    // which shows that the flag has no influence on either.
    CddbToc data_only = three;
    for (CddbToc::Track& track : data_only.tracks)
        track.audio = false;
    const struct {
        const char* name;
        CddbToc toc;
        const char* disc_id;
        int count;
        const char* query;
    } cases[] = {
        {"three audio tracks", three, "1402E803", 3, "cddb query 1402E803 3 150 18000 36000 744"},
        {"audio, then a data track", enhanced, "2D047804", 4, "cddb query 2D047804 4 150 18000 36000 67400 1144"},
        {"a data track, then audio", mixed, "10003703", 3, "cddb query 10003703 3 150 450 1950 55"},
        {"data tracks alone all count", data_only, "1402E803", 3, "cddb query 1402E803 3 150 18000 36000 744"},
        {"empty table", CddbToc{}, "00000000", 0, "cddb query 00000000 0 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CddbDiscIdResult id = ComputeCddbDiscId(c.toc);
        EXPECT_EQ(id.disc_id, QString::fromLatin1(c.disc_id));
        EXPECT_EQ(id.track_count, c.count);
        // The query is built from the computed ID and count, so a wrong ID shows up here as well.
        // Its fields are ID, count, the start frames as they stand in the table, and the length in
        // seconds.
        EXPECT_EQ(BuildCddbQuery(c.toc, id.disc_id, id.track_count), QString::fromLatin1(c.query));
    }
    // 480 is the third track's start in seconds: 4 + 8 + 0.
    EXPECT_EQ(DigitSum(480), 12);
}

// A slash with blanks around it takes precedence over a bare one, which keeps "AC/DC" whole. A
// title without a separator serves as both artist and album, while a separator with nothing behind
// it leaves the album empty.
TEST(CddbParseTest, TitlesSplitIntoArtistAndAlbum) {
    const struct {
        const char* title;
        const char* artist;
        const char* album;
    } cases[] = {
        {"Artist / Album", "Artist", "Album"},
        {"Artist/Album", "Artist", "Album"},
        {"Artist - Album", "Artist", "Album"},
        {"AC/DC / Back in Black", "AC/DC", "Back in Black"},
        {"Just a title", "Just a title", "Just a title"},
        {"Trailing /", "Trailing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QString artist, album;
        SplitCddbTitle(QString::fromUtf8(c.title), artist, album);
        EXPECT_EQ(artist, QString::fromUtf8(c.artist));
        EXPECT_EQ(album, QString::fromUtf8(c.album));
    }
}

TEST(CddbParseTest, EntryGivesTheDiscAndItsTracks) {
    const CddbEntry entry = ParseCddbEntry(QString::fromLatin1(CddbTestEntry()));
    EXPECT_EQ(entry.category, "rock");
    EXPECT_EQ(entry.revision, 7);
    // disc_title keeps the text as sent; the replacing of characters shows in the artist, album
    // and track titles.
    EXPECT_EQ(entry.disc_title, "The Band / Live: At Home?");
    EXPECT_EQ(entry.disc_artist, "The Band");
    // The colon and the question mark each become one blank and nothing is trimmed, hence the two
    // blanks in the middle and the one at the end.
    EXPECT_EQ(entry.disc_album, "Live  At Home ");
    // The server sends TTITLE1 on two lines, "A Rather Long" and " Title"; lines with the same key
    // are joined without adding a blank.
    EXPECT_EQ(entry.track_titles, QStringList({"Opening", "A Rather Long Title", " AC DC  Cover "}));
    // Tracks with an empty EXTT line keep an empty string, so that the indexes still match those
    // of track_titles.
    EXPECT_EQ(entry.ext_track_data, QStringList({"", "live", ""}));
    // The summary is the disc title, the track count and the titles, joined by CRLF with none
    // after the last.
    EXPECT_EQ(CddbEntrySummary(entry), "The Band / Live: At Home?\r\n3\r\nOpening\r\nA Rather Long Title\r\n AC DC  Cover ");

    // Odd entries: keys out of order are not gone back for, a gap ends the titles, LF-only
    // lines read alike, the unsafe characters of a DTITLE become blanks.
    const CddbEntry odd = ParseCddbEntry(QStringLiteral(
        "210 misc\nTTITLE0=Zero\nDTITLE=A.B / C:D\nTTITLE1=One\nTTITLE3=Three\n# Revision: x\n"));
    EXPECT_EQ(odd.category, "misc");
    EXPECT_EQ(odd.revision, 0);
    EXPECT_EQ(odd.disc_artist, "A B");
    EXPECT_EQ(odd.disc_album, "C D");
    // TTITLE0 stands before DTITLE and is already passed. The titles must start at number 0, so
    // TTITLE1 and TTITLE3 cannot begin a list.
    EXPECT_EQ(odd.track_titles, QStringList());

    const CddbEntry empty = ParseCddbEntry(QString());
    EXPECT_TRUE(empty.category.isEmpty());
    EXPECT_TRUE(empty.track_titles.isEmpty());
}

TEST(CddbParseTest, MatchListsAndExactMatches) {
    // The status line is not a match, the blank line is skipped and the full stop ends the list,
    // so the jazz line behind it must not be counted.
    const CddbMatches matches = ParseCddbMatches(QStringLiteral(
        "211 Found inexact matches, list follows (until terminating `.')\r\n"
        "rock 1402e803 The Band / Live\r\n"
        "\r\n"
        "misc 1402e804 Other - Album\r\n"
        ".\r\n"
        "jazz 99999999 After the end\r\n"));
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].category, "rock");
    EXPECT_EQ(matches[0].disc_id, "1402e803");
    EXPECT_EQ(matches[0].title, "The Band / Live");
    EXPECT_EQ(matches[0].artist, "The Band");
    EXPECT_EQ(matches[0].album, "Live");
    EXPECT_EQ(matches[1].artist, "Other");
    EXPECT_EQ(matches[1].album, "Album");
    // A list cut short keeps its last line; a bare status line has no matches.
    EXPECT_EQ(ParseCddbMatches(QStringLiteral("211 x\r\nrock 1 T")).size(), 1);
    EXPECT_TRUE(ParseCddbMatches(QStringLiteral("211 x\r\n.\r\n")).isEmpty());
    EXPECT_TRUE(ParseCddbMatches(QStringLiteral("211")).isEmpty());

    const CddbExactMatch exact = ParseCddbExactMatch(QStringLiteral("200 rock 1402e803 The Band / Live\r\n"));
    EXPECT_EQ(exact.category, "rock");
    EXPECT_EQ(exact.disc_id, "1402e803");
    EXPECT_EQ(exact.title, "The Band / Live");
    EXPECT_TRUE(ParseCddbExactMatch(QStringLiteral("200")).category.isEmpty());

    // The code is three digits at the very start. "-12" is the case to watch: it is three
    // characters long and would convert to a number, yet has to give 0.
    const struct {
        const char* reply;
        int code;
    } codes[] = {{"200 ok", 200}, {"211", 211}, {"21", 0}, {"2x0 bad", 0}, {"", 0}, {"-12 x", 0}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(CddbReplyCode(QString::fromLatin1(c.reply)), c.code);
    }
}

TEST(CddbReplyReaderTest, AReplyEndsAtItsLineEndOrItsFullStopLine) {
    using Status = CddbReplyReader::Status;
    // The code on the first line decides how a reply ends: 210 and 211 run on to a line holding
    // just a full stop, while 200, 201 and 401 are over at their first line end. The line limit
    // counts the text without its line end, so exactly kCddbMaxLineBytes characters still pass and
    // one more does not.
    const struct {
        const char* name;
        QByteArray bytes;
        Status status;
        QByteArray reply;
    } cases[] = {
        {"single line", "200 rock 1 T\r\n", Status::Complete, "200 rock 1 T\r\n"},
        {"bytes behind a reply are dropped", "201 ready\r\n200 more\r\n", Status::Complete, "201 ready\r\n"},
        {"single line still open", "200 rock 1 T", Status::Incomplete, {}},
        {"an error line in place of an entry", "401 rock 1 No such CD entry\r\n", Status::Complete,
         "401 rock 1 No such CD entry\r\n"},
        {"entry", "210 rock 1\r\nDTITLE=A / B\r\n.\r\n", Status::Complete, "210 rock 1\r\nDTITLE=A / B\r\n.\r\n"},
        {"entry without its full stop", "210 rock 1\r\nDTITLE=A / B\r\n", Status::Incomplete, {}},
        {"a full stop inside a line is no end", "211 x\r\nrock 1 A.\r\n", Status::Incomplete, {}},
        {"LF line ends", "211 x\nrock 1 A\n.\n", Status::Complete, "211 x\nrock 1 A\n.\n"},
        {"overlong line", QByteArray(kCddbMaxLineBytes + 10, 'a'), Status::Overlong, {}},
        {"overlong line with its end", QByteArray(kCddbMaxLineBytes + 1, 'a') + "\r\n", Status::Overlong, {}},
        {"longest line", QByteArray(kCddbMaxLineBytes, 'a') + "\r\n", Status::Complete,
         QByteArray(kCddbMaxLineBytes, 'a') + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole, and one byte at a time: the same outcome however the bytes arrive.
        CddbReplyReader whole;
        EXPECT_EQ(whole.Feed(c.bytes), c.status);
        CddbReplyReader bytewise;
        // The status of each single Feed is ignored here, so a finished reply has to stay
        // finished: in the "201 ready" case the bytes of the second line arrive after completion
        // and must change neither status nor reply.
        for (const char byte : c.bytes)
            bytewise.Feed(QByteArrayView(&byte, 1));
        EXPECT_EQ(bytewise.CurrentStatus(), c.status);
        if (c.status == Status::Complete) {
            EXPECT_EQ(whole.Reply(), c.reply);
            EXPECT_EQ(bytewise.Reply(), c.reply);
        }
    }

    // Many short lines: the whole reply is bounded too.
    CddbReplyReader flood;
    EXPECT_EQ(flood.Feed("210 x\r\n"), Status::Incomplete);
    const QByteArray lines = QByteArray("line\r\n").repeated(1000);
    Status status = Status::Incomplete;
    // Each round feeds 6000 bytes and the count stops at 200 rounds, so the loop ends after
    // 1,200,000 bytes even if the reader never reports Overlong.
    for (int i = 0; i < 200 && status == Status::Incomplete; ++i)
        status = flood.Feed(lines);
    EXPECT_EQ(status, Status::Overlong);
    // What the reader holds may pass the limit by one byte at most, however large the block it was
    // fed.
    EXPECT_LE(flood.Reply().size(), kCddbMaxReplyBytes + 1);
    // Overlong is not final: after Reset the same reader takes a new reply.
    flood.Reset();
    EXPECT_EQ(flood.Feed("200 ok\r\n"), Status::Complete);
}

} // namespace
