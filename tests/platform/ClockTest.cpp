/*
 * Checks the packing of local times into 32 bits, as FAT file systems store them, and the
 * replaceable clock that supplies the current time. The date fills the upper 16 bits and the time
 * the lower, with seconds halved, so only even seconds from 1980 to 2107 can be represented. Other
 * input is clamped rather than refused.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

TEST(ClockTest, PackFileDateTimeTable) {
    struct Case {
        const char* name;
        QDateTime local;
        quint32 packed;
        QDateTime unpacked;
    };
    // The leap day packs as 44 << 9 | 2 << 5 | 29 = 0x585D and 23 << 11 | 59 << 5 | 29 = 0xBF7D:
    // second 59 is halved to 29 and comes back as 58. Times outside the range become its first or
    // last instant, and an invalid time becomes the first.
    const Case cases[] = {
        {"first instant", At(1980, 1, 1), 0x00210000, At(1980, 1, 1)},
        // 2003-07-15 14:32:46: (23 << 9 | 7 << 5 | 15) = 0x2EEF, (14 << 11 | 32 << 5 | 23) = 0x7417
        {"ordinary", At(2003, 7, 15, 14, 32, 46), 0x2EEF7417, At(2003, 7, 15, 14, 32, 46)},
        {"odd second rounds down", At(2003, 7, 15, 14, 32, 47, 999), 0x2EEF7417, At(2003, 7, 15, 14, 32, 46)},
        {"leap day", At(2024, 2, 29, 23, 59, 59), 0x585DBF7D, At(2024, 2, 29, 23, 59, 58)},
        {"last instant", At(2107, 12, 31, 23, 59, 58), 0xFF9FBF7D, At(2107, 12, 31, 23, 59, 58)},
        {"before 1980 clamps", At(1979, 12, 31, 23, 59, 59), 0x00210000, At(1980, 1, 1)},
        {"after 2107 clamps", At(2108, 1, 1), 0xFF9FBF7D, At(2107, 12, 31, 23, 59, 58)},
        {"invalid", QDateTime(), 0x00210000, At(1980, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PackFileDateTime(c.local), c.packed);
        EXPECT_EQ(UnpackFileDateTime(c.packed), c.unpacked);
        // Rounding happens only once: an unpacked value packs to the same bits again.
        EXPECT_EQ(PackFileDateTime(UnpackFileDateTime(c.packed)), c.packed);
    }
}

TEST(ClockTest, UnpackClampsFieldsOutOfRange) {
    struct Case {
        const char* name;
        quint32 packed;
        QDateTime unpacked;
    };
    // Fields are clamped one by one. All ones reads as month 15, hour 31, minute 63 and second 62,
    // giving 12, 23, 59 and 58. The day is limited by its month, leap years included, and a zero
    // month or day becomes 1.
    const Case cases[] = {
        {"all zero", 0, At(1980, 1, 1)},
        {"all ones", 0xFFFFFFFF, At(2107, 12, 31, 23, 59, 58)},
        {"31 April", quint32(20 << 9 | 4 << 5 | 31) << 16, At(2000, 4, 30)},
        {"29 February of a common year", quint32(21 << 9 | 2 << 5 | 29) << 16, At(2001, 2, 28)},
        {"hour 24 minute 60 second 60", quint32(0x0021) << 16 | (24 << 11 | 60 << 5 | 30), At(1980, 1, 1, 23, 59, 58)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnpackFileDateTime(c.packed), c.unpacked);
    }
}

TEST(ClockTest, CurrentClockCanBeFixedAndRestored) {
    FakeClock fake(At(2004, 3, 1, 12, 0, 0));
    // The clock is kept by address, so the fake must stay alive until the reset below. The checks
    // between are EXPECTs, which do not leave the test before that reset.
    SetCurrentClock(&fake);
    EXPECT_EQ(CurrentClock().Now(), At(2004, 3, 1, 12, 0, 0));
    fake.AdvanceSecs(86400 - 1);
    // Together 86399 s and 1500 ms make one day and half a second.
    fake.AdvanceMSecs(1500);
    EXPECT_EQ(CurrentClock().Now(), At(2004, 3, 2, 12, 0, 0, 500));
    fake.Set(At(1999, 12, 31));
    EXPECT_EQ(CurrentClock().Now(), At(1999, 12, 31));

    SetCurrentClock(nullptr);
    // The real clock cannot be compared with a fixed value, so its reading is bracketed by two
    // others.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = CurrentClock().Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime());
}

// The packing of plain seconds agrees with the packing of Qt's local time.
TEST(ClockTest, PackFileTimeMatchesPackFileDateTime) {
    // The adjacent pairs lie on either side of the 1980 and 2108 limits in UTC. In another time
    // zone the limits fall some hours away, but both functions must still agree.
    const qint64 seconds[] = {0,          315532799,  315532800,  1000000001, 1711846800,
                              1730000000, 1766000001, 4354819199, 4354819200, -86400};
    for (const qint64 s : seconds) {
        SCOPED_TRACE(s);
        EXPECT_EQ(PackFileTime(s), PackFileDateTime(QDateTime::fromSecsSinceEpoch(s)));
    }
    // Unpacking date and time separately must give the same result as unpacking them together.
    const quint32 packed = PackFileDateTime(At(2026, 2, 28, 23, 59, 58));
    EXPECT_EQ(QDateTime(UnpackFileDate(packed), UnpackFileTime(packed)), UnpackFileDateTime(packed));
}

}  // namespace
