// The text export: the remembered choice, its list operations and the exported text.
#include "library/DBExport.h"
#include "library/RecordFields.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace {

// Each line is a name and a field number, both followed by a tab. The order is kept, and so are
// duplicates such as the second Track.
TEST(DBExportTest, TheChoiceIsKeptInTheExportListAndBadLinesAreSkipped) {
    ScratchDir scratch;
    EXPECT_TRUE(DBExport::LoadExportList(scratch.path()).isEmpty()) << "no file: an empty choice";
    const QList<ExportField> choice = {{"Track", 4}, {"Album Artist", 1}, {"Track", 4}};
    DBExport::SaveExportList(scratch.path(), choice);
    EXPECT_EQ(scratch.read("ExportList.vle"), "Track\t4\t\r\nAlbum Artist\t1\t\r\nTrack\t4\t\r\n");
    EXPECT_EQ(DBExport::LoadExportList(scratch.path()), choice);

    // Names and numbers are trimmed, and a bare line feed ends a line too. Skipped are lines
    // without a number, with a word in its place or with a number out of range such as 99; 0 is
    // accepted.
    scratch.write("ExportList.vle", " Year \t 31 \t\r\nno number\r\nBig\t99\t\r\nWord\tx\t\r\n\r\nBlank\t0\t\n");
    EXPECT_EQ(DBExport::LoadExportList(scratch.path()), (QList<ExportField>{{"Year", 31}, {"Blank", 0}}));
    DBExport::SaveExportList(scratch.path(), {});
    EXPECT_EQ(scratch.read("ExportList.vle"), "");
}

// The first line holds the chosen names, then comes one line per record. Each cell ends with a
// tab, even the last; values are trimmed, and a missing year gives an empty cell.
TEST(DBExportTest, EveryRecordIsExportedWithTheChosenFieldsInOrder) {
    const QStringList records = {
        RecordLine({{Field::AlbumArtist, "Ana"}, {Field::Track, " Dew "}, {Field::Year, "1999"}}),
        RecordLine({{Field::AlbumArtist, "Bo"}, {Field::Track, "Sun"}})};
    EXPECT_EQ(DBExport::ExportText({{"Track", 4}, {"Year", 31}, {"Track", 4}}, records),
              "Track\tYear\tTrack\t\r\nDew\t1999\tDew\t\r\nSun\t\tSun\t\r\n");
    EXPECT_EQ(DBExport::ExportText({}, records), "\r\n\r\n\r\n") << "an empty choice: empty lines";
    const QList<ExportField> available = DBExport::AvailableFields();
    ASSERT_EQ(available.size(), 53);
    EXPECT_EQ(available[0], (ExportField{"Album Artist", 1}));
    EXPECT_EQ(available[52], (ExportField{"", 0}));
}

// Each operation returns the row to select next. The list goes from A, B, C to A, C, B and then C,
// A, B before the removals.
TEST(DBExportTest, ListOperationsKeepASensibleSelection) {
    QList<ExportField> choice;
    EXPECT_EQ(DBExport::Add(choice, {"A", 1}), 0);
    EXPECT_EQ(DBExport::Add(choice, {"B", 2}), 1);
    EXPECT_EQ(DBExport::Add(choice, {"C", 3}), 2);
    EXPECT_EQ(DBExport::MoveUp(choice, 0), 0) << "not beyond the top";
    EXPECT_EQ(DBExport::MoveDown(choice, 2), 2) << "not beyond the end";
    EXPECT_EQ(DBExport::MoveUp(choice, 2), 1);
    EXPECT_EQ(choice, (QList<ExportField>{{"A", 1}, {"C", 3}, {"B", 2}}));
    EXPECT_EQ(DBExport::MoveDown(choice, 0), 1);
    EXPECT_EQ(choice[1], (ExportField{"A", 1}));
    EXPECT_EQ(DBExport::Remove(choice, 2), 1) << "the last row went: the new last is selected";
    EXPECT_EQ(DBExport::Remove(choice, 0), 0);
    EXPECT_EQ(DBExport::Remove(choice, 0), -1) << "the only row went: no selection";
    // With no row selected, -1 goes in and comes back.
    EXPECT_EQ(DBExport::Remove(choice, -1), -1);
}

}  // namespace
