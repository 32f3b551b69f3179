// The database page's settings in a copied track's record.
#include "cdcopy/CopiedTrackRecords.h"
#include "library/RecordFields.h"

#include <gtest/gtest.h>

namespace {

// The expected values follow 16384 * 32767 / peak: a peak of 8000 would give 67106 and is held at
// 65536. A peak of 0, which cannot be divided by, gives 16384.
TEST(CopiedTrackRecordsTest, VolumeFollowsThePeakUpToTheLimit) {
    const struct {
        int peak;
        const char* volume;
    } cases[] = {{0, "16384"}, {16384, "32767"}, {8000, "65536"}, {32767, "16384"}, {32768, "16384"}, {1, "65536"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak);
        EXPECT_EQ(CopyVolumeField(c.peak), c.volume);
    }
}

TEST(CopiedTrackRecordsTest, PageSettingsReplaceTheirFieldsAndViewZeroIsAlwaysOn) {
    // Every field starts as "x", so a field that was not replaced can be told from one that was.
    const QString line = QString("x\t").repeated(RecordFieldCount);
    CopyRecordSettings settings;
    settings.views = QString(32, u'0');
    settings.views[5] = u'1';
    settings.categories = QString(32, u'0');
    settings.categories[31] = u'1';
    settings.tempo = u'f';
    settings.loud = u's';
    settings.disc_id = "1A2B3C";
    const QString record = ApplyCopyRecordSettings(line, settings, 16384);
    ASSERT_EQ(CountFields(record), RecordFieldCount);
    // Only position 5 was set; position 0 is switched on by the function. The categories get no
    // such addition.
    EXPECT_EQ(GetField(record, Field::LibraryViews), "10000100000000000000000000000000");
    EXPECT_EQ(GetField(record, Field::Categories), "00000000000000000000000000000001");
    EXPECT_EQ(GetField(record, Field::Tempo), "f");
    EXPECT_EQ(GetField(record, Field::Loud), "s");
    // The volume comes from the peak argument: 16384 gives 32767.
    EXPECT_EQ(GetField(record, Field::Volume), "32767");
    EXPECT_EQ(GetField(record, Field::NtStat), "2");
    EXPECT_EQ(GetField(record, Field::CdId), "1A2B3C");
    EXPECT_EQ(GetField(record, Field::DbKey), "x") << "other fields stay";
}

}  // namespace
