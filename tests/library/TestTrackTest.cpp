/*
 * Checks which tracks a view takes in under given filter settings. A case builds one record line,
 * puts it alone into the table and runs TestTrack on it with settings of its own. Being in the
 * library comes first, then the scope of view or whole library; with the filter on, the word,
 * category, tempo, loudness, year and online tests can each turn the track away. When the settings
 * ask for it, the outcome is also written into the record's view flags.
 */
#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryFilter.h"
#include "library/RecordFields.h"
#include "support/RecordLine.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Not the first view, so that a test looking at the wrong place in field 11 would be noticed.
constexpr int View = 3;

// Field 11 with only the given view set.
QString InView(int v) {
    // One flag for each of 32 views, so v must lie between 0 and 31. For v = 3 the text is "0001"
    // followed by 28 zeros.
    QString views(32, '0');
    views[v] = '1';
    return views;
}

// A library record in View, online, with the given fields on top.
QString Record(std::initializer_list<std::pair<int, QString>> extra = {}) {
    // The extra fields replace the basic ones, so a case can also blank a field, for example
    // Exists for a track outside the library.
    return WithFields(RecordLine({{Field::Exists, "1"},
                                  {Field::LibraryViews, InView(View)},
                                  {Field::Categories, QString(32, '0')},
                                  {Field::Tempo, "m"},
                                  {Field::Loud, "m"},
                                  {Field::Online, "1"}}),
                      extra);
}

// Filter on, words in titles; every other test off.
LibraryFilterSettings Filter(std::function<void(LibraryFilterSettings&)> change = {}) {
    LibraryFilterSettings filter;
    filter.FilterOn = true;
    // Set outright so that the cases do not depend on the start values. The change runs last and
    // can set them again; an empty function is skipped because calling it would throw.
    filter.WholeLibrary = false;
    filter.OnlineOnly = false;
    if (change)
        change(filter);
    return filter;
}

LibraryFilterSettings Words(const QString& words, bool start_wild, bool end_wild) {
    // The lambda refers to the parameters of Words, which is sound because Filter runs it before
    // Words returns.
    return Filter([&](LibraryFilterSettings& f) {
        f.SearchWords = true;
        f.FilterWords = words;
        f.WordStartWild = start_wild;
        f.WordEndWild = end_wild;
    });
}

class TestTrackTest : public ::testing::Test {
protected:
    int Test(const QString& line, const LibraryFilterSettings& filter) {
        // The table is emptied so that the record is row 0. It stays there after the call, which
        // lets a test read what TestTrack wrote into it.
        db.ClearTable();
        db.Records().Append(line);
        return TestTrack(db, 0, View, filter);
    }

    RecordingStatusView status;
    LibraryDatabase db{status};
};

}  // namespace

TEST_F(TestTrackTest, ScopeAndOverrides) {
    const LibraryFilterSettings off;  // the start values: filter off
    // An empty Exists and a "0" both mean outside the library, and not even select all overrides
    // that. Select all ignores the view only together with WholeLibrary. View flags too short to
    // reach the view count as not set.
    const struct {
        const char* name;
        QString line;
        LibraryFilterSettings filter;
        int expected;
    } cases[] = {
        {"filter off, in view", Record(), off, TrackPasses},
        {"filter off, other view", Record({{Field::LibraryViews, InView(View + 1)}}), off, TrackFails},
        {"field 11 too short for the view", Record({{Field::LibraryViews, "1"}}), off, TrackFails},
        {"not in the library", Record({{Field::Exists, ""}}), off, TrackNotInLibrary},
        {"not in the library, select all", Record({{Field::Exists, "0"}}),
         Filter([](auto& f) { f.WholeLibrary = f.SelectAllTracks = true; }), TrackNotInLibrary},
        {"select all over the whole library takes another view", Record({{Field::LibraryViews, InView(0)}}),
         Filter([](auto& f) { f.WholeLibrary = f.SelectAllTracks = true; }), TrackPasses},
        {"select all within the view keeps the view", Record({{Field::LibraryViews, InView(0)}}),
         Filter([](auto& f) { f.SelectAllTracks = true; }), TrackFails},
        {"select none", Record(), Filter([](auto& f) { f.SelectNoTracks = true; }), TrackFails},
        {"whole library looks outside the view", Record({{Field::LibraryViews, InView(0)}}),
         Filter([](auto& f) { f.WholeLibrary = true; }), TrackPasses},
        {"filter on, nothing chosen", Record(), Filter(), TrackPasses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Test(c.line, c.filter), c.expected);
    }
}

TEST_F(TestTrackTest, WordTestNeedsWordBoundariesUnlessStarred) {
    const struct {
        QString title;
        // Case does not matter, for accented letters either. "Love's" matches because the
        // apostrophe ends the word, while the digit in "Love2" continues it. With the word test
        // on, empty words pass nothing.
        QString words;
        // Each flag frees one side. "Glove" has a letter before the word and needs start_wild;
        // "Lover" has one after it and needs end_wild.
        bool start_wild, end_wild;
        int expected;
    } cases[] = {
        {"Glove", "LOVE", false, false, TrackFails},
        {"Lover", "LOVE", false, false, TrackFails},
        {"Glove", "LOVE", true, false, TrackPasses},
        {"Lover", "LOVE", true, false, TrackFails},
        {"Glove", "LOVE", false, true, TrackFails},
        {"Lover", "LOVE", false, true, TrackPasses},
        {"Glove", "LOVE", true, true, TrackPasses},
        {"Lover", "LOVE", true, true, TrackPasses},
        // Every occurrence counts, not only the first.
        {"Glove Love", "LOVE", false, false, TrackPasses},
        {"Lovers love", "LOVE", false, false, TrackPasses},
        {"Love's Song", "LOVE", false, false, TrackPasses},
        {"Love2", "LOVE", false, false, TrackFails},
        {"All you need is love", "NEED IS", false, false, TrackPasses},
        {"Café Love", "CAFÉ", false, false, TrackPasses},
        {"CAFÉ LOVE", "CAFé", false, false, TrackPasses},
        {"Anything", "", false, false, TrackFails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " / " + c.words.toStdString());
        EXPECT_EQ(Test(Record({{Field::Track, c.title}}), Words(c.words, c.start_wild, c.end_wild)), c.expected);
    }
}

TEST_F(TestTrackTest, WordTestLooksOnlyAtTheChosenFields) {
    const QString line = Record({{Field::AlbumArtist, "Album Artist"},
                                 {Field::TrackArtist, "Guest"},
                                 {Field::Album, "Record"},
                                 {Field::Track, "Title"},
                                 {Field::Comment, "Remark"}});
    // The artist switch covers both artist fields: GUEST is the track artist, ARTIST a word of the
    // album artist. The failing rows turn on all the switches but the right one, so a look into a
    // field not chosen would show.
    const struct {
        QString words;
        bool artists, albums, tracks, comments;
        int expected;
    } cases[] = {
        {"GUEST", true, false, false, false, TrackPasses},
        {"ARTIST", true, false, false, false, TrackPasses},
        {"GUEST", false, true, true, true, TrackFails},
        {"RECORD", false, true, false, false, TrackPasses},
        {"TITLE", false, false, true, false, TrackPasses},
        {"REMARK", false, false, false, true, TrackPasses},
        {"REMARK", true, true, true, false, TrackFails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        LibraryFilterSettings filter = Words(c.words, false, false);
        filter.SearchArtists = c.artists;
        filter.SearchAlbums = c.albums;
        filter.SearchTracks = c.tracks;
        filter.SearchComments = c.comments;
        EXPECT_EQ(Test(line, filter), c.expected);
    }
}

TEST_F(TestTrackTest, CategoryTempoLoudnessYearAndOnlineTests) {
    QString two_categories(32, '0');
    two_categories[2] = two_categories[7] = '1';
    // A category filter has 33 characters: a switch, where "0" turns the test on and "1" off, then
    // one flag for each category. Category 2 therefore stands at index 3, after the switch and two
    // zeros, with 29 zeros behind it.
    const QString category_2 = "0" + QString(2, '0') + "1" + QString(29, '0');
    const QString category_7 = "0" + QString(7, '0') + "1" + QString(24, '0');
    const QString category_5 = "0" + QString(5, '0') + "1" + QString(26, '0');
    const struct {
        const char* name;
        // An empty Online field means offline. Under OnlineOnly a filled CacheDt makes up for it,
        // and with the filter off the online state does not count.
        QString line;
        // Tempo and loudness filters begin with the same switch, then flags for slow, moderate,
        // fast or soft, moderate, loud. "0101" asks for slow or fast, so "f" passes. A letter that
        // is no loudness fails even when all three are asked for, as "f" against "0111".
        LibraryFilterSettings filter;
        int expected;
    } cases[] = {
        {"either category of two", Record({{Field::Categories, two_categories}}),
         Filter([&](auto& f) { f.CategoryFilter = category_2; }), TrackPasses},
        {"the other category of two", Record({{Field::Categories, two_categories}}),
         Filter([&](auto& f) { f.CategoryFilter = category_7; }), TrackPasses},
        {"another category", Record({{Field::Categories, two_categories}}),
         Filter([&](auto& f) { f.CategoryFilter = category_5; }), TrackFails},
        {"category test off", Record({{Field::Categories, two_categories}}),
         Filter([&](auto& f) { f.CategoryFilter = "1" + category_5.mid(1); }), TrackPasses},
        {"moderate tempo", Record({{Field::Tempo, "m"}}), Filter([](auto& f) { f.TempoFilter = "0010"; }), TrackPasses},
        {"fast tempo, moderate asked", Record({{Field::Tempo, "f"}}), Filter([](auto& f) { f.TempoFilter = "0010"; }),
         TrackFails},
        {"empty tempo", Record({{Field::Tempo, ""}}), Filter([](auto& f) { f.TempoFilter = "0010"; }), TrackFails},
        {"slow or fast", Record({{Field::Tempo, "f"}}), Filter([](auto& f) { f.TempoFilter = "0101"; }), TrackPasses},
        {"loud", Record({{Field::Loud, "l"}}), Filter([](auto& f) { f.LoudnessFilter = "0001"; }), TrackPasses},
        {"soft, loud asked", Record({{Field::Loud, "s"}}), Filter([](auto& f) { f.LoudnessFilter = "0001"; }),
         TrackFails},
        {"fast is no loudness", Record({{Field::Loud, "f"}}), Filter([](auto& f) { f.LoudnessFilter = "0111"; }),
         TrackFails},
        {"year part", Record({{Field::Year, "1987"}}), Filter([](auto& f) {
             // A piece of the year is enough: "19" is found in 1987 but not in 2001.
             f.YearFilterOn = true;
             f.FilterYear = "19";
         }),
         TrackPasses},
        {"year elsewhere", Record({{Field::Year, "2001"}}), Filter([](auto& f) {
             f.YearFilterOn = true;
             f.FilterYear = "19";
         }),
         TrackFails},
        {"empty year passes nothing", Record({{Field::Year, "1987"}}), Filter([](auto& f) { f.YearFilterOn = true; }),
         TrackFails},
        {"offline", Record({{Field::Online, ""}}), Filter([](auto& f) { f.OnlineOnly = true; }), TrackFails},
        {"offline but cached", Record({{Field::Online, ""}, {Field::CacheDt, "1234567"}}),
         Filter([](auto& f) { f.OnlineOnly = true; }), TrackPasses},
        {"online", Record(), Filter([](auto& f) { f.OnlineOnly = true; }), TrackPasses},
        {"offline, filter off", Record({{Field::Online, ""}}), LibraryFilterSettings{}, TrackPasses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Test(c.line, c.filter), c.expected);
    }
}

TEST_F(TestTrackTest, ReplaceAndAddWriteTheResultIntoTheView) {
    const struct {
        const char* name;
        QString views;
        bool field5;
        bool passes;
        bool replace;
        // Replacing writes the outcome either way and also clears the flag of a track outside the
        // library. Adding can set the flag but never clears it.
        QChar expected;
    } cases[] = {
        {"replace, pass", InView(0), true, true, true, '1'},
        {"replace, fail", InView(View), true, false, true, '0'},
        {"replace, not in library", InView(View), false, true, true, '0'},
        {"add, pass", InView(0), true, true, false, '1'},
        {"add, fail keeps the member", InView(View), true, false, false, '1'},
        {"add, fail keeps the outsider", InView(0), true, false, false, '0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFilterSettings filter = Filter([&](auto& f) {
            // Without this a record in view 0 alone would fail for its view, and SelectNoTracks
            // could not decide the outcome by itself.
            f.WholeLibrary = true;
            f.SelectNoTracks = !c.passes;
            f.ReplaceView = c.replace;
            f.AddToView = !c.replace;
        });
        // The return value is not needed here; what counts is the record left in the table.
        Test(Record({{Field::LibraryViews, c.views}, {Field::Exists, c.field5 ? "1" : ""}}), filter);
        const QString views = GetField(db.Records().At(0), Field::LibraryViews);
        EXPECT_EQ(views[View], c.expected);
        // The flag of another view must come through unchanged.
        EXPECT_EQ(views[0], c.views[0]);
    }
}

TEST(IsDelimiterTest, DigitsAndLettersAreWordCharacters) {
    const struct {
        QChar c;
        // The mask 0x5F folds small letters onto capitals: 'a' (0x61) becomes 0x41, "A". '~'
        // (0x7E) becomes 0x5E, which is no letter. It would turn the digit '0' into 0x10 and the
        // Cyrillic 0x416 into 0x16, so digits and characters beyond Latin-1 cannot be judged by
        // it.
        bool delimiter;
    } cases[] = {
        {'a', false}, {'Z', false}, {'0', false}, {'9', false},  {' ', true},    {'\'', true},
        {'~', true},  {'@', true},  {'[', true},  {QChar(0xE9), false},  // é & 0x5F is "I"
        {QChar(0xC0), true},                                             // À & 0x5F is "@"
        {QChar(0x416), false},                                           // Cyrillic letter
        {QChar(0x2014), true},                                           // dash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.c.unicode()));
        EXPECT_EQ(IsDelimiter(c.c), c.delimiter);
    }
}
