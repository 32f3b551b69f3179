/*
 * Drives ApplyFileEdits over real files in a scratch directory, moving an injected fault one step
 * later each round until a run succeeds. A failed run must leave the old bytes and a successful
 * one the edited bytes. In both cases the modification time stays as it was and the file is alone
 * in its directory.
 */
#include "library/id3v2/FileEdits.h"

#include "support/ScratchDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QDateTime kStamp(QDate(2001, 2, 3), QTime(4, 5, 6));

QString WriteOld(const ScratchDir& dir, const QByteArray& bytes) {
    const QString path = dir.write("f.mp3", bytes);
    QFile file(path);
    // Append opens for writing without truncating; WriteOnly alone would empty the file before its
    // time is set.
    EXPECT_TRUE(file.open(QIODevice::Append) && file.setFileTime(kStamp, QFileDevice::FileModificationTime));
    return path;
}

TEST(FileEdits, LandWholeOrNotAtAll) {
    // 4 + 3000 + 4 bytes: TAIL starts at 3004, and offset 3008 is the end of the file.
    const QByteArray old = QByteArray("HEAD") + QByteArray(3000, 'a') + QByteArray("TAIL");
    struct Case {
        const char* name;
        std::vector<TFileEdit> edits;
        QByteArray expected;
    };
    const Case cases[] = {
        {"one run in place", {{0, 4, "head"}}, "head" + old.mid(4)},
        {"unchanged bytes are left out", {{0, 4, "HEAD"}, {3004, 4, "TAIL"}}, old},
        {"appended", {{3008, 0, "MORE"}}, old + "MORE"},
        {"cut at the end", {{3004, 4, "T"}}, old.left(3004) + "T"},
        {"two runs: the file is replaced", {{0, 4, "head"}, {3004, 4, "tail"}}, "head" + old.mid(4, 3000) + "tail"},
        {"a run that grows", {{0, 4, "HEADER"}}, "HEADER" + old.mid(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int64_t fail_at = 0;; ++fail_at) {
            SCOPED_TRACE(fail_at);
            ScratchDir dir;
            const QString path = WriteOld(dir, old);
            QString reason;
            {
                // The inner block ends the fault's lifetime before the file is checked.
                ScopedFileEditFault fault(fail_at);
                reason = ApplyFileEdits(path, c.edits);
            }
            EXPECT_EQ(QFileInfo(path).lastModified(), kStamp);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
            if (reason.isEmpty()) {
                EXPECT_EQ(dir.read("f.mp3"), c.expected);
                break;
            }
            ASSERT_EQ(dir.read("f.mp3"), old);
            // Bounds a loop that otherwise ends only on success.
            ASSERT_LT(fail_at, 4000);
        }
    }
}

TEST(FileEdits, RefusesEditsOutsideTheFile) {
    ScratchDir dir;
    const QString path = WriteOld(dir, "0123456789");
    // 8 + 4 = 12 runs past the 10 bytes; the next list goes backwards, from 5 to 2.
    EXPECT_FALSE(ApplyFileEdits(path, {{8, 4, "xxxx"}}).isEmpty());
    EXPECT_FALSE(ApplyFileEdits(path, {{5, 1, "x"}, {2, 1, "y"}}).isEmpty());
    EXPECT_FALSE(ApplyFileEdits(dir.file("missing.mp3"), {{0, 0, "x"}}).isEmpty());
    EXPECT_EQ(dir.read("f.mp3"), "0123456789");
}

} // namespace
