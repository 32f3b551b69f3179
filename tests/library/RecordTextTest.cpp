/*
 * Checks two functions that compute display values from a record line: the artist to show and the
 * playing time after trimming. Each case builds its line with RecordLine from just the fields that
 * matter and compares one result.
 */
#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "library/RecordFields.h"
#include "library/RecordText.h"

#include <gtest/gtest.h>

TEST(RecordTextTest, GetArtistReadsTheModeAndSwapsNames) {
    // Track mode exchanges the meaning of the two artist fields: field1 then holds the track
    // artist and field16 the album artist. ListArtist prefers the track artist and falls back to
    // the album artist when that is empty. With the swap mark set, the text before ", " moves
    // behind the first name, which ends at the next delimiter, so "Smith, John & Jane" splits into
    // "Smith", "John" and " & Jane" and reads "John Smith & Jane".
    const struct {
        const char* name;
        QString field1, field16, swap;
        int kind;
        bool track_mode;
        QString expected;
    } cases[] = {
        {"list artist: the track artist", "Band", "Singer", "", ListArtist, false, "Singer"},
        {"list artist without track artist", "Band", "", "", ListArtist, false, "Band"},
        {"list artist, track mode", "Singer", "Band", "", ListArtist, true, "Singer"},
        {"album artist", "Band", "Singer", "", AlbumArtist, false, "Band"},
        {"album artist, track mode", "Singer", "Band", "", AlbumArtist, true, "Band"},
        {"track artist", "Band", "Singer", "", TrackArtist, false, "Singer"},
        {"track artist, track mode", "Singer", "Band", "", TrackArtist, true, "Singer"},
        {"swapped name", "Smith, John", "", "1", ListArtist, false, "John Smith"},
        {"not marked for swapping", "Smith, John", "", "", ListArtist, false, "Smith, John"},
        {"a comma without blank", "Smith,John", "", "1", ListArtist, false, "Smith,John"},
        {"partner behind the first name", "Smith, John & Jane", "", "1", ListArtist, false,
         "John Smith & Jane"},
        {"partner with a comma", "Cash, Johnny, June", "", "1", ListArtist, false, "Johnny Cash, June"},
        {"dots, hyphens and apostrophes belong to the name", "Jones, J.-P. O'Neil", "", "1", ListArtist, false,
         "J.-P. O'Neil Jones"},
        {"accented first name", "Smith, Zoë & Co", "", "1", ListArtist, false, "Zoë Smith & Co"},
        {"first name starting with a delimiter", "Smith, (John)", "", "1", ListArtist, false, "(John) Smith"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line =
            RecordLine({{Field::AlbumArtist, c.field1}, {Field::TrackArtist, c.field16}, {Field::SwapNames, c.swap}});
        EXPECT_EQ(GetArtist(line, c.kind, c.track_mode), c.expected);
    }
}

TEST(RecordTextTest, GetTrimmedTimeIsNegativeForTrimmedTracks) {
    // The sign is a flag, the size is the time: negative means the track plays for something other
    // than its full duration. An end of -1 means no end is set. Start 5000, end 150000 and
    // fade-out 2000 give 150000 - 5000 + 2000 = 147000, returned as -147000. End 190000 with
    // fade-out 10000 comes to the full 200000 again and stays positive. A duration that is no
    // number counts as 0.
    const struct {
        QString duration, start, end, fade_out;
        qint64 expected;
    } cases[] = {
        {"200000", "", "-1", "", 200000},
        {"200000", "0", "-1", "0", 200000},
        {"200000", "0", "150000", "0", -150000},
        {"200000", "1000", "-1", "", -199000},
        {"200000", "", "190000", "10000", 200000},
        {"200000", "5000", "150000", "2000", -147000},
        {"junk", "", "-1", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.duration + " " + c.start + " " + c.end + " " + c.fade_out).toStdString());
        const QString line = RecordLine({{Field::PlayTime, c.duration},
                                         {Field::StartTime, c.start},
                                         {Field::EndTime, c.end},
                                         {Field::FadeOutDur, c.fade_out}});
        EXPECT_EQ(GetTrimmedTime(line), c.expected);
    }
}
