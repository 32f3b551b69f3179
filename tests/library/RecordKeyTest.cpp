/*
 * Checks the key that ties a record to its file: a packed modification date followed by the
 * letters and digits of the file name. RecordKeyName makes the name part from the last component
 * of a path. MakeRecordKey reads the date from the file at its first path and the name from its
 * second, so the two may differ and the second need not exist.
 */
#include "library/RecordKey.h"

#include "QtPrinters.h"
#include "platform/Clock.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(RecordKey, NameKeepsUpperCaseLettersAndDigitsUpToTheFirstAt) {
    // Accented letters are dropped, not converted: "Café Crème" becomes "CAFCRME". An empty name
    // is a valid outcome, as for "@lead", where nothing stands before the first '@'.
    struct Case {
        const char* path;
        const char* key;
    } cases[] = {
        {"/m/Band/07 Song Title - Band.mp3", "07SONGTITLEBAND"},
        {"/m/a b.MP3", "AB"},
        {"/m/Song@Artist@x.mp3", "SONG"},
        {"/m/Song.mp3.lnk", "SONG"},
        {"/m/Song.WAV.LNK", "SONG"},
        {"/m/Café Crème.wav", "CAFCRME"},
        {"/m/dir.mp3/x-y_z.mp3", "XYZ"},
        {"/m/@lead.mp3", ""},
        {"/m/ab.lnk", ""},
        {"/m/mp3", ""}, // shorter than the suffix it loses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RecordKeyName(QString::fromUtf8(c.path)), QString(c.key));
    }
}

TEST(RecordKey, StartsWithThePackedLocalDateOfTheDatePath) {
    ScratchDir scratch;
    const QDateTime written(QDate(2003, 4, 5), QTime(6, 7, 9));
    const QString dated = scratch.write("dated.mp3", "x");
    QFile file(dated);
    ASSERT_TRUE(file.open(QIODevice::Append) && file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    // The packed value is printed as a signed 32-bit number, which is why late dates give a minus
    // sign.
    const QString packed = QString::number(qint32(PackFileDateTime(written)));

    EXPECT_EQ(MakeRecordKey(dated, dated), packed + "DATED");
    EXPECT_EQ(MakeRecordKey(dated, "/elsewhere/Other Name.wav"), packed + "OTHERNAME");
    // A file that is not there gets -1 in place of its date, and the key is still formed.
    EXPECT_EQ(MakeRecordKey(scratch.file("gone.mp3"), scratch.file("gone.mp3")), "-1GONE");

    // From 2044 on the packed form has its top bit set: the key is negative.
    const QDateTime late(QDate(2050, 1, 1), QTime(0, 0));
    ASSERT_TRUE(file.open(QIODevice::Append) && file.setFileTime(late, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(MakeRecordKey(dated, dated), QString::number(qint32(PackFileDateTime(late))) + "DATED");
    EXPECT_TRUE(MakeRecordKey(dated, dated).startsWith("-"));
}

} // namespace
