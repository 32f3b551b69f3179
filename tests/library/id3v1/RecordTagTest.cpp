/*
 * Checks that RecordGenreName goes through a record's category bits in order and returns the first
 * category that is also in the global UserGenreNames. The test replaces that list and puts it back
 * at the end.
 */
#include "library/id3v1/RecordTag.h"

#include "library/QtPrinters.h"
#include "library/RecordFields.h"
#include "library/id3v1/GenreLists.h"
#include "support/RecordLine.h"

#include <gtest/gtest.h>

namespace {

// Builds the Categories field: Bits({0, 2}) gives "101" followed by 29 zeros.
QString Bits(std::initializer_list<int> categories) {
    QString bits(32, '0');
    for (int c : categories)
        bits[c] = '1';
    return bits;
}

TEST(RecordGenreName, FirstCategoryThatIsAGenre) {
    const QStringList saved = UserGenreNames;
    UserGenreNames = {"Blues", "Jazz", "Rock", "Unknown"};
    const QStringList categories{"Favourites 00", "jazz\t01", "Rock 02", "zzzz 03"};
    struct Case {
        const char* name;
        QString bits;
        QString expected;
    };
    // Favourites is set in the first case but is no genre, so "jazz" is next and comes back as
    // Jazz, the spelling in UserGenreNames. In a field shorter than 32 characters the missing ones
    // count as not set.
    const Case cases[] = {
        {"first genre category, spelled as the genre list", Bits({0, 1, 2}), "Jazz"},
        {"later category", Bits({0, 2}), "Rock"},
        {"no genre among the categories", Bits({0, 3}), ""},
        {"no category", Bits({}), ""},
        {"field cut short", "01", "Jazz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRecords records;
        records.Append(RecordLine({{Field::Categories, c.bits}}));
        EXPECT_EQ(RecordGenreName(records, 0, categories), c.expected);
    }
    LibraryRecords empty;
    // An index without a record gives an empty name.
    EXPECT_EQ(RecordGenreName(empty, 0, categories), "");
    UserGenreNames = saved;
}

} // namespace
