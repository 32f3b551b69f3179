/*
 * Checks how the genre lists are loaded and how a genre name is turned into category bits.
 * LoadID3GenreList leaves its result in the globals ID3GenreNames and UserGenreNames, so each
 * loading test calls it first and then looks at the globals and at the user file it writes back.
 */
#include "library/id3v1/GenreLists.h"

#include "platform/TextFile.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(GenreLists, ShippedListHoldsTheID3v1Numbering) {
    ScratchDir user;
    ASSERT_TRUE(LoadID3GenreList(VELORAND_DATA, user.path()));
    ASSERT_EQ(ID3GenreNames.size(), 148);
    EXPECT_EQ(ID3GenreNames[0], "Blues");
    EXPECT_EQ(ID3GenreNames[12], "Other");
    EXPECT_EQ(ID3GenreNames[17], "Rock");
    EXPECT_EQ(ID3GenreNames[147], "Synthpop");
}

TEST(GenreLists, MergesTheUserListAndWritesItBack) {
    ScratchDir program, user;
    program.write("ID3V1GenreList.txt", "Blues\r\nRock\r\nPop\r\n");
    // The blank lines are dropped, and ROCK matches Rock of the program list without regard to
    // case, so one entry remains in the user's spelling. Unknown is added although neither file
    // has it.
    user.write("UserGenreList.txt", "zydeco\r\n  \r\nROCK\r\nAmbient Dub\r\n\r\n");
    ASSERT_TRUE(LoadID3GenreList(program.path(), user.path()));
    EXPECT_EQ(ID3GenreNames, (QStringList{"Blues", "Rock", "Pop"}));
    const QStringList expected{"Ambient Dub", "Blues", "Pop", "ROCK", "Unknown", "zydeco"};
    EXPECT_EQ(UserGenreNames, expected);
    EXPECT_EQ(ReadTextLines(user.file("UserGenreList.txt")), expected);
}

TEST(GenreLists, MissingFilesGiveEmptyListsAndUnknown) {
    ScratchDir program, user;
    // The result is false, yet the user list is still set up and written to disk.
    EXPECT_FALSE(LoadID3GenreList(program.path(), user.path()));
    EXPECT_TRUE(ID3GenreNames.isEmpty());
    EXPECT_EQ(UserGenreNames, QStringList{"Unknown"});
    EXPECT_TRUE(QFile::exists(user.file("UserGenreList.txt")));
}

TEST(GenreLists, MapsGenreNamesToCategoryBits) {
    const QStringList categories{"Hard Rock 00", "Rock\t01", "Jazz 02", "zzzz 03", "Soul 04"};
    // Character c of the 32 stands for category c, so bit(1) is "01" followed by 30 zeros.
    auto bit = [](int c) { QString s(32, '0'); s[c] = '1'; return s; };
    struct Case {
        const char* name;
        QString genre;
        QString expected;
    };
    // "rock" is part of Hard Rock at index 0 but equals Rock at index 1, and equality wins. "Soul
    // Rock" equals nothing and contains both Rock (1) and Soul (4), so the earlier category is
    // taken.
    const Case cases[] = {
        {"equal wins over an earlier partial", "rock", bit(1)},
        {"equal ignoring case", "JAZZ", bit(2)},
        {"category inside the name", "Acid Jazz", bit(2)},
        {"name inside the category", "Hard", bit(0)},
        {"first partial match", "Soul Rock", bit(1)},
        {"no match", "Polka", QString(32, '0')},
        {"empty name matches nothing", "", QString(32, '0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MapID3ToVLGenre(c.genre, categories), c.expected);
    }
}

} // namespace
